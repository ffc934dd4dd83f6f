// The field's large texts: each goes into a new document built in pieces
// (Stueckweise.h) while the field keeps showing its own, and the field takes
// the new one over in one step once it is complete. Until that step the
// work can be cancelled, and a cancel leaves the field as it was.
#include <QScrollBar>
#include <QTextDocument>
#include <optional>

#include "LangeArbeit.h"
#include "Stueckweise.h"
#include "TMemo.h"

namespace umlautix {

std::size_t TMemo::Stueckgroesse() { return umlautix::Stueckgroesse(); }
void TMemo::SetStueckgroesse(std::size_t bytes) { umlautix::SetStueckgroesse(bytes); }

bool TMemo::ErsetzeGanzenTextStueckweise(std::string_view text, LangeArbeit& arbeit) {
  const std::size_t laenge = static_cast<std::size_t>(TextLaenge());
  if (laenge == text.size()) {
    bool gleich = true;
    std::size_t p = 0;
    arbeit.SetAbschnitt(0, 0.2);
    const bool weiter = StueckweiseLesen(*document(), bytes_ ? &*bytes_ : nullptr, 0, laenge,
                                         [&](std::string_view stueck) {
                                           gleich = gleich && text.substr(p, stueck.size()) == stueck;
                                           p += stueck.size();
                                           return arbeit.Schritt(static_cast<qint64>(p),
                                                                 static_cast<qint64>(laenge));
                                         });
    if (!weiter) return false;
    if (gleich) return true;
    arbeit.SetAbschnitt(0.2, 1);
  }
  std::size_t p = 0;
  const auto naechstes = [&](std::string& stueck) {
    if (p >= text.size()) return false;
    const std::size_t e = StueckEnde(text, p, p + Stueckgroesse());
    stueck.assign(text.substr(p, e - p));
    p = e;
    return true;
  };
  return Fuellen(naechstes, text.size(), arbeit, std::nullopt);
}

bool TMemo::GanzenTextUmwandeln(const Umwandler& umwandeln) {
  if (static_cast<std::size_t>(TextLaenge()) <= Stueckgroesse())
    return ErsetzeGanzenText(umwandeln(GanzerText()));
  // An unchanged text is not replaced: the selection stays.
  return StueckweiseUmwandeln(umwandeln, 0, static_cast<std::size_t>(TextLaenge()), true, false);
}

bool TMemo::SelektionUmwandeln(const Umwandler& umwandeln) {
  if (static_cast<std::size_t>(SelLength()) <= Stueckgroesse()) {
    ErsetzeSelektion(umwandeln(SelektierterText()));
    return true;
  }
  const auto anfang = static_cast<std::size_t>(SelStart());
  return StueckweiseUmwandeln(umwandeln, anfang, anfang + static_cast<std::size_t>(SelLength()),
                              false, true);
}

bool TMemo::StueckweiseUmwandeln(const Umwandler& umwandeln, std::size_t anfang,
                                 std::size_t ende, bool nurWennGeaendert, bool caretDahinter) {
  LangeArbeit arbeit(QStringLiteral("Der Text wird umgewandelt …"));
  const auto laenge = static_cast<std::size_t>(TextLaenge());
  // The whole text goes into the new document, the selection's part
  // converted: replacing the selection where it stands would change the
  // field piece by piece, past the point where a cancel could undo it.
  Neufassung neu(*document(), Nebenansicht(), this, laenge + (ende - anfang) / 4);
  const std::string* bytes = bytes_ ? &*bytes_ : nullptr;
  bool gleich = true;
  std::size_t gelesen = 0;
  const auto abschnitt = [&](std::size_t von, std::size_t bis, bool umwandelnd) {
    return StueckweiseLesen(*document(), bytes, von, bis, [&](std::string_view stueck) {
      gelesen += stueck.size();
      if (umwandelnd) {
        const std::string aus = umwandeln(stueck);
        gleich = gleich && aus == stueck;
        neu.Anhaengen(aus);
      } else {
        neu.Anhaengen(stueck);
      }
      if (neu.Zeichen() > maxLength_) throw KapazitaetsFehler();
      return arbeit.Schritt(static_cast<qint64>(gelesen), static_cast<qint64>(laenge));
    });
  };
  if (!abschnitt(0, anfang, false) || !abschnitt(anfang, ende, true)) return false;
  const std::size_t caret = neu.Laenge();
  if (!abschnitt(ende, laenge, false)) return false;
  if (gleich && nurWennGeaendert) return true;
  Uebernehmen(neu, caretDahinter ? std::optional<std::size_t>(caret) : std::nullopt);
  return true;
}

bool TMemo::Fuellen(const std::function<bool(std::string&)>& naechstes, std::size_t gesamt,
                    LangeArbeit& arbeit, std::optional<std::size_t> caret) {
  Neufassung neu(*document(), Nebenansicht(), this, gesamt);
  std::string stueck;
  while (naechstes(stueck)) {
    neu.Anhaengen(stueck);
    if (!arbeit.Schritt(static_cast<qint64>(std::min(neu.Laenge(), gesamt)),
                        static_cast<qint64>(gesamt)))
      return false;
  }
  Uebernehmen(neu, caret);
  return true;
}

void TMemo::Uebernehmen(Neufassung& neu, std::optional<std::size_t> caret) {
  QTextDocument* alt = document();
  // The field deletes a document of its own once another takes its place,
  // at once and on this thread; this one goes on a pool thread instead.
  alt->setParent(this);
  std::string bytes;
  const bool nurCrLf = neu.NurCrLf();
  QTextDocument* doc = neu.Uebergeben(bytes);
  bytes_.reset();
  // Taken over while the side view still shows it: the field, no wider
  // than the side view, keeps its layout instead of laying out every line
  // again. Giving the old document back to the field would do just that,
  // which is why a cancel never does.
  setDocument(doc);
  DokumentAnschliessen();
  nebenansicht_->setDocument(nullptr);
  // The field repaints a document it is given only when it lays it out
  // anew, which this one, laid out at the field's width, does not need:
  // without this the field would go on showing what it showed before, and
  // paint the new text only where something else asks for it (the caret,
  // a scroll).
  viewport()->update();
  Entsorgen(alt);
  breiteDerNebenansicht_ = viewport()->width();
  steuerzeichenMoeglich_ = neu.Steuerzeichen();
  doc->setUndoRedoEnabled(true);
  if (caret) {
    SetSelektion(static_cast<qsizetype>(*caret), 0);
    ensureCursorVisible();
  } else {
    setTextCursor(QTextCursor(doc));
    verticalScrollBar()->setValue(0);
  }
  if (nurCrLf) bytes_ = std::move(bytes);
}

QPlainTextEdit& TMemo::Nebenansicht() {
  if (!nebenansicht_) {
    nebenansicht_ = new QPlainTextEdit(this);
    nebenansicht_->hide();
    nebenansicht_->setLineWrapMode(lineWrapMode());
    nebenansicht_->setWordWrapMode(wordWrapMode());
    nebenansicht_->setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    nebenansicht_->setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
  }
  // A plain text layout takes its width from the first view that shows
  // it. The side view, as wide as the field, is that first view: the field
  // can then take a document filled under it, and give it back, without a
  // new layout.
  nebenansicht_->resize(size());
  nebenansicht_->viewport()->resize(viewport()->size());
  return *nebenansicht_;
}

void TMemo::resizeEvent(QResizeEvent* event) {
  // A document laid out under the side view follows a wider field by
  // itself; a narrower one would keep the lines of the old width. The side
  // view lays them out again at the new width.
  if (breiteDerNebenansicht_ > viewport()->width()) {
    Nebenansicht().setDocument(document());
    nebenansicht_->setDocument(nullptr);
    breiteDerNebenansicht_ = viewport()->width();
  } else if (breiteDerNebenansicht_ < viewport()->width()) {
    breiteDerNebenansicht_ = 0;
  }
  QPlainTextEdit::resizeEvent(event);
}

}  // namespace umlautix
