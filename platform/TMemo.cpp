#include "TMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>

#include "Ausfuehren.h"
#include "LangeArbeit.h"
#include "Stueckweise.h"
#include "Windows1252.h"

namespace umlautix {
namespace {

constexpr int kZeileHoechstens = 4096;

bool NurWindows1252Zeichen(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return InWindows1252(c); });
}

// Characters the field counts for text inserted as it is: every line
// break character starts a line of its own, two characters in the text.
std::size_t FeldZeichen(const QString& text) {
  std::size_t zeichen = static_cast<std::size_t>(text.size());
  for (const QChar c : text)
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      ++zeichen;
  return zeichen;
}

// Characters a key press adds to the text.
std::size_t GetippteZeichen(const QKeyEvent& taste) {
  if (taste.key() == Qt::Key_Return || taste.key() == Qt::Key_Enter) return 2;
  const QString text = taste.text();
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 0x20 && c.unicode() != 0x7F;
  }));
}

}  // namespace

PlattformFehler KapazitaetsFehler() {
  return PlattformFehler(QStringLiteral("Text überschreitet Memo-Kapazität"));
}

TMemo::TMemo(QWidget* eltern) : QPlainTextEdit(eltern) {
#ifdef __GLIBC__
  // The document's buffers grow by reallocation as a large text goes in.
  // Once a large block has been freed, glibc would serve blocks of up to
  // 32 MiB from the heap, where growing copies them, whole, between two
  // passes of the event loop; mapped blocks grow without a copy.
  static const bool einmal = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
  (void)einmal;
#endif
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  DokumentAnschliessen();
}

void TMemo::DokumentAnschliessen() {
  disconnect(geaendert_);
  disconnect(aenderung_);
  geaendert_ = connect(document(), &QTextDocument::contentsChanged, this, [this] {
    merkZeile_ = -1;
    bytes_.reset();
  });
  aenderung_ = connect(document(), &QTextDocument::contentsChange, this,
                       [this](int position, int, int hinzu) { SteuerzeichenSuchen(position, hinzu); });
}

std::string TMemo::GanzerText() const {
  if (bytes_) return *bytes_;
  RaumPruefen(static_cast<std::size_t>(TextLaenge()));
  return NachWindows1252(document()->toRawText());
}

bool TMemo::ErsetzeGanzenText(std::string_view text) {
  if (text.size() > Stueckgroesse() || static_cast<std::size_t>(TextLaenge()) > Stueckgroesse()) {
    if (FeldZeichen(text) > maxLength_) throw KapazitaetsFehler();
    LangeArbeit arbeit(QStringLiteral("Der Text wird ersetzt …"));
    return ErsetzeGanzenTextStueckweise(text, arbeit);
  }
  if (static_cast<size_t>(TextLaenge()) == text.size() && GanzerText() == text) return true;
  if (FeldZeichen(text) > maxLength_) throw KapazitaetsFehler();
  // Whatever may run out of memory is done before the field changes.
  QString neu = AusWindows1252(text);
  // Reading the field back costs as much as filling it; until the next
  // edit the bytes just given are the text, provided every line break in
  // them already is a CR LF (the field turns a lone CR or LF into one).
  std::optional<std::string> bytes;
  if (NurCrLfZeilenumbrueche(text)) bytes.emplace(text);
  RaumPruefen(static_cast<std::size_t>(neu.size()));
  steuerzeichenMoeglich_ = HatSteuerzeichen(text);
  // setPlainText also empties the undo stack and puts the caret at 0.
  ganzerTextWirdErsetzt_ = true;
  setPlainText(neu);
  ganzerTextWirdErsetzt_ = false;
  verticalScrollBar()->setValue(0);
  bytes_ = std::move(bytes);
  return true;
}

std::string TMemo::SelektierterText() const {
  RaumPruefen(static_cast<std::size_t>(SelLength()));
  return NachWindows1252(textCursor().selectedText());
}

void TMemo::ErsetzeSelektion(std::string_view text) {
  KapazitaetPruefen(FeldZeichen(text));
  const QString neu = AusWindows1252(text);
  RaumPruefen(static_cast<std::size_t>(neu.size()));
  QTextCursor cursor = textCursor();
  // A conversion is not one of the user's edits: it cannot be taken back
  // piecemeal, so the undo stack is emptied rather than given a step.
  document()->setUndoRedoEnabled(false);
  cursor.insertText(neu);
  document()->setUndoRedoEnabled(true);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TMemo::KapazitaetPruefen(std::size_t hinzu) const {
  const auto bleibt = static_cast<std::size_t>(TextLaenge() - SelLength());
  if (hinzu > maxLength_ || bleibt > maxLength_ - hinzu) throw KapazitaetsFehler();
}

bool TMemo::PasstHinein(std::size_t hinzu) const {
  // A key that adds nothing (Backspace, a caret move) is always taken.
  return hinzu == 0 || Ausfuehren([&] { KapazitaetPruefen(hinzu); });
}

void TMemo::AllesMarkieren() { selectAll(); }
void TMemo::Leeren() {
  clear();
  steuerzeichenMoeglich_ = false;
}

void TMemo::SelektionLoeschen() {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  cursor.removeSelectedText();
  setTextCursor(cursor);
}

void TMemo::Ausschneiden() { cut(); }
void TMemo::Kopieren() { copy(); }
void TMemo::Einfuegen() { paste(); }

qsizetype TMemo::TextLaenge() const {
  // characterCount holds one separator per block, the last one included;
  // a line break of the text is two characters.
  const QTextDocument* doc = document();
  return doc->characterCount() - 1 + doc->blockCount() - 1;
}

namespace {

// Kerning and hinting move a real width by a little; this reserve, a few
// pixels and a share of the width, keeps the shortcuts below on the safe
// side.
constexpr double kReservePixel = 6;
constexpr double kReserveFaktor = 1.03;

// Usable width of one display line: the layout's width less the document
// margin on either side, less the reserve.
double SichereBreite(const QPlainTextEdit& feld) {
  const double verfuegbar = feld.viewport()->width() - 2 * feld.document()->documentMargin();
  return (verfuegbar - kReservePixel) / kReserveFaktor;
}

}  // namespace

void TMemo::BreitenMessen() const {
  const QFontMetricsF metrik(font());
  double breiteste = 0;
  bool alleDa = true;
  const auto messen = [&](QChar c) {
    if (IstSteuerzeichen(c.unicode())) return -1.0;
    if (!metrik.inFont(c)) {
      alleDa = false;
      return -1.0;
    }
    const double w = metrik.horizontalAdvance(c);
    breiteste = std::max(breiteste, w);
    return w;
  };
  for (char16_t c = 0; c < 256; ++c) breiten_[c] = messen(QChar(c));
  for (unsigned char b = 0x80; b < 0xA0; ++b)
    breitenOben_[b - 0x80u] = messen(QChar(Windows1252Zeichen(b)));
  breitestes_ = alleDa ? breiteste : 0;
  breitenGueltig_ = true;
}

bool TMemo::PasstInEineZeile(QStringView text) const {
  if (!breitenGueltig_) BreitenMessen();
  const double grenze = SichereBreite(*this);
  const double tabulator = tabStopDistance();
  double summe = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    double w;
    if (u == u'\t') {
      w = tabulator;  // at most the distance to the next stop
    } else if (u < 256) {
      w = breiten_[u];
    } else {
      const int code = Windows1252Code(c);
      w = code >= 0x80 && code < 0xA0 ? breitenOben_[static_cast<size_t>(code - 0x80)] : -1.0;
    }
    if (w < 0) return false;
    summe += w;
    if (summe > grenze) return false;
  }
  return true;
}

void TMemo::SteuerzeichenSuchen(int position, int anzahl) {
  if (steuerzeichenMoeglich_ || anzahl <= 0 || ganzerTextWirdErsetzt_) return;
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(std::min(position + anzahl, document()->characterCount() - 1),
                     QTextCursor::KeepAnchor);
  const QString neu = cursor.selectedText();
  steuerzeichenMoeglich_ = std::any_of(neu.begin(), neu.end(), [](QChar c) {
    return c != QChar::ParagraphSeparator && IstSteuerzeichen(c.unicode());
  });
}

int TMemo::ZeilenImBlock(const QTextBlock& block) const {
  if (block.length() <= 1 || PasstInEineZeile(block.text())) return 1;
  return LayoutZeilen(block);
}

int TMemo::LayoutZeilen(const QTextBlock& block) const {
  // The widget's own layout, so the count is what the field shows.
  document()->documentLayout()->blockBoundingRect(block);
  return std::max(1, block.layout()->lineCount());
}

int TMemo::ZeilenAnzahl() const {
  int zeilen = 0;
  ZeilenSummieren(nullptr, zeilen);
  return zeilen;
}

bool TMemo::ZeilenZaehlen(int& zeilen) const {
  if (static_cast<std::size_t>(TextLaenge()) <= Stueckgroesse()) {
    zeilen = ZeilenAnzahl();
    return true;
  }
  LangeArbeit arbeit(QStringLiteral("Die Zeilen werden gezählt …"));
  return ZeilenSummieren(&arbeit, zeilen);
}

bool TMemo::ZeilenSummieren(LangeArbeit* arbeit, int& ergebnis) const {
  if (!breitenGueltig_) BreitenMessen();
  // Most lines of prose are short enough that their length alone says they
  // fit. The others are measured on the raw text, fetched once for each
  // piece of lines that has one (reading block by block is far slower on a
  // large document), and only those that may be too wide go to the layout.
  const int sicher = steuerzeichenMoeglich_ || breitestes_ <= 0
                         ? 0
                         : static_cast<int>(SichereBreite(*this) / breitestes_);
  const QTextDocument* doc = document();
  const int ende = doc->characterCount() - 1;
  int zeilen = 0;
  QTextBlock block = doc->begin();
  for (int anfang = 0; block.isValid();) {
    const int bis = arbeit ? StueckEndeImDokument(*doc, anfang, ende) : ende;
    QString roh;
    for (; block.isValid() && (block.position() < bis || bis == ende); block = block.next()) {
      const int laenge = block.length() - 1;
      if (laenge <= sicher) {
        ++zeilen;
        continue;
      }
      if (roh.isNull()) roh = arbeit ? Ausschnitt(*doc, anfang, bis) : doc->toRawText();
      if (PasstInEineZeile(QStringView(roh).sliced(block.position() - anfang, laenge))) {
        ++zeilen;
      } else {
        zeilen += LayoutZeilen(block);
      }
    }
    anfang = bis;
    if (arbeit && !arbeit->Schritt(anfang, ende)) return false;
  }
  if (doc->lastBlock().length() <= 1) --zeilen;  // the empty last line
  ergebnis = zeilen;
  return true;
}

std::string TMemo::EineZeile(int i) const {
  if (i < 0) return {};
  const QTextDocument* doc = document();
  QTextBlock block = doc->begin();
  int ersteZeile = 0;
  if (merkZeile_ >= 0 && merkZeile_ <= i) {
    block = doc->findBlockByNumber(merkBlock_);
    ersteZeile = merkZeile_;
  }
  for (; block.isValid(); block = block.next()) {
    const int n = ZeilenImBlock(block);
    if (i < ersteZeile + n) {
      merkZeile_ = ersteZeile;
      merkBlock_ = block.blockNumber();
      QString zeile = block.text();
      if (n > 1) {
        const QTextLine linie = block.layout()->lineAt(i - ersteZeile);
        zeile = zeile.mid(linie.textStart(), linie.textLength());
      }
      return NachWindows1252(QStringView(zeile).left(kZeileHoechstens));
    }
    ersteZeile += n;
  }
  return {};
}

Qt::Alignment TMemo::Ausrichtung() const {
  return document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask;
}

void TMemo::SetAusrichtung(Qt::Alignment ausrichtung) {
  QTextOption option = document()->defaultTextOption();
  if ((option.alignment() & Qt::AlignHorizontal_Mask) == ausrichtung) return;
  option.setAlignment(ausrichtung);
  document()->setDefaultTextOption(option);
  viewport()->update();
}

void TMemo::SetSchrift(const QFont& schrift) {
  QFont ganz = schrift;
  ganz.setResolveMask(QFont::AllPropertiesResolved);
  setFont(ganz);
}

QColor TMemo::Schriftfarbe() const { return palette().color(QPalette::Active, QPalette::Text); }

void TMemo::SetSchriftfarbe(const QColor& farbe) {
  QPalette palette = this->palette();
  // The disabled group keeps its grey, so the field still looks inactive
  // while a blocking window is open.
  palette.setColor(QPalette::Active, QPalette::Text, farbe);
  palette.setColor(QPalette::Inactive, QPalette::Text, farbe);
  setPalette(palette);
}

int TMemo::Position(qsizetype byteOffset) const {
  return PositionImDokument(*document(), byteOffset);
}

qsizetype TMemo::ByteOffset(int position) const {
  return position + document()->findBlock(position).blockNumber();
}

qsizetype TMemo::SelStart() const { return ByteOffset(textCursor().selectionStart()); }

qsizetype TMemo::SelLength() const {
  const QTextCursor cursor = textCursor();
  return ByteOffset(cursor.selectionEnd()) - ByteOffset(cursor.selectionStart());
}

void TMemo::SetSelektion(qsizetype start, qsizetype laenge) {
  QTextCursor cursor(document());
  cursor.setPosition(Position(start));
  cursor.setPosition(Position(start + laenge), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

bool TMemo::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* taste = static_cast<QKeyEvent*>(event);
    const QKeySequence folge(taste->keyCombination());
    if (menuTasten_.contains(folge)) {
      event->ignore();  // leave it to the menu
      return false;
    }
  }
  return QPlainTextEdit::event(event);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  if (menuTasten_.contains(QKeySequence(event->keyCombination()))) {
    event->ignore();  // a menu key whose item did not take it does nothing here
    return;
  }
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    // Tab only moves the focus, even where there is nowhere else to go.
    event->ignore();
    return;
  }
  if (!isReadOnly() && !PasstHinein(GetippteZeichen(*event))) {
    event->accept();  // refused, and no further
    return;
  }
  const bool zeilenEnde = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (zeilenEnde && (event->modifiers() & Qt::ShiftModifier)) {
    // Shift+Enter would insert a soft line separator; the document knows
    // only real line breaks.
    QKeyEvent ersatz(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                     event->text(), event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&ersatz);
    event->setAccepted(ersatz.isAccepted());
    return;
  }
  if (!event->text().isEmpty() && !NurWindows1252Zeichen(event->text())) {
    QKeyEvent ersatz(event->type(), event->key(), event->modifiers(),
                     NurWindows1252(event->text()), event->isAutoRepeat(),
                     static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&ersatz);
    event->setAccepted(ersatz.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && !PasstHinein(FeldZeichen(event->commitString()))) {
    event->accept();
    return;
  }
  if (NurWindows1252Zeichen(event->commitString())) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent ersatz(event->preeditString(), event->attributes());
  ersatz.setCommitString(NurWindows1252(event->commitString()), event->replacementStart(),
                         event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&ersatz);
}

bool TMemo::canInsertFromMimeData(const QMimeData* quelle) const { return quelle->hasText(); }

void TMemo::insertFromMimeData(const QMimeData* quelle) {
  if (!quelle || !quelle->hasText()) return;
  // Qt calls this for a paste or a drop from code that cannot pass an
  // exception on: a failure is shown here and leaves the text as it was.
  Ausfuehren([&] {
    // Plain text only; what cannot be written in Windows-1252 becomes "?"
    // as it enters, so what the field shows is what a save writes.
    const QString text = NurWindows1252(quelle->text());
    KapazitaetPruefen(FeldZeichen(text));
    RaumPruefen(static_cast<std::size_t>(text.size()));
    insertPlainText(text);
    ensureCursorVisible();
  });
}

QMimeData* TMemo::createMimeDataFromSelection() const {
  auto* daten = new QMimeData;
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  daten->setText(text);
  return daten;
}

void TMemo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    breitenGueltig_ = false;
    merkZeile_ = -1;
  }
}

}  // namespace umlautix
