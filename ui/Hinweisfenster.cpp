/*
 * Builds the two warning windows shown before a conversion would lose an HTML document's tags.
 * Both share TWarnfenster's layout and logic. THinweis and THinweis2 only choose the conversion
 * list and the text position, and bind their buttons.
 */
#include "Hinweisfenster.h"

#include "Schriften.h"
#include "Umwandlung.h"

namespace umlautix {

THinweis* Hinweis = nullptr;
THinweis2* Hinweis2 = nullptr;

// Ja stands at 32,112 and Nein at 120,112. The large '!' sits at the left, and the text starts at
// x 48 with its top set by textOben.
TWarnfenster::TWarnfenster(TDokument& dokument, const Folge& liste, int textOben)
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte),
      ja_(new TButton(Client(), QStringLiteral("&Ja"), 32, 112)),
      nein_(new TButton(Client(), QStringLiteral("&Nein"), 120, 112)),
      zeichen_(new TLabel(Client(), 16, 0, 32, 109, false)),
      text_(new TLabel(Client(), 48, textOben, 0, 0, true)),
      dokument_(dokument),
      liste_(liste) {
  SetBlockierend(true);
  zeichen_->setFont(WarnzeichenSchrift());
  zeichen_->SetCaption(QStringLiteral("!"));
  setTabOrder(ja_, nein_);
  // The focus the window gives its first showing; later showings give it
  // back to whichever button had it last.
  ja_->setFocus();
}

void TWarnfenster::Warnen() {
  // The text is fetched anew each time the window is shown, so it names whatever file is open
  // then.
  text_->SetText(dokument_.Warnmeldung());
  BlockierendesFensterOeffnen(*this);
}

void TWarnfenster::TrotzdemUmwandeln() {
  // The window is dismissed before the conversion runs.
  ZumHauptfensterZurueck(*this);
  dokument_.SelektionUmwandeln(liste_);
}

// Converts with HinMitKlammerFolge, with the text 16 down; the public names alias the base class's
// controls.
THinweis::THinweis(TDokument& dokument)
    : TWarnfenster(dokument, HinMitKlammerFolge, 16),
      Ja(ja_), Nein(nein_), Warnzeichen(zeichen_), Warntext(text_) {
  Ja->OnClick = [this] { JaClick(Ja); };
  Nein->OnClick = [this] { NeinClick(Nein); };
}

void THinweis::NeinClick(QObject*) { ZumHauptfensterZurueck(*this); }
void THinweis::JaClick(QObject*) { TrotzdemUmwandeln(); }

// Converts with RueckFolge, with the text 8 down.
THinweis2::THinweis2(TDokument& dokument)
    : TWarnfenster(dokument, RueckFolge, 8),
      Warnzeichen2(zeichen_), Ja2(ja_), Nein2(nein_), Warntext2(text_) {
  Ja2->OnClick = [this] { Ja2Click(Ja2); };
  Nein2->OnClick = [this] { Nein2Click(Nein2); };
}

void THinweis2::Ja2Click(QObject*) { TrotzdemUmwandeln(); }
void THinweis2::Nein2Click(QObject*) { ZumHauptfensterZurueck(*this); }

}  // namespace umlautix
