#include "TMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>
#include <vector>

#include "Ausfuehren.h"
#include "LangeArbeit.h"
#include "Windows1252.h"

namespace umlautix {
namespace {

constexpr int kZeileHoechstens = 4096;

bool IstSteuerzeichen(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool NurCrLfZeilenumbrueche(std::string_view text) {
  for (size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
       i = text.find_first_of("\r\n", i + 2)) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') return false;
  }
  return true;
}

// Characters that a layout may draw wider than the font says (a tab) or
// not at all.
bool HatSteuerzeichen(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c != '\r' && c != '\n' &&
           IstSteuerzeichen(Windows1252Zeichen(static_cast<unsigned char>(c)));
  });
}

bool NurWindows1252Zeichen(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return InWindows1252(c); });
}

// Characters the field counts for bytes given to it: a lone CR or LF
// becomes a CR LF there.
std::size_t FeldZeichen(std::string_view text) {
  std::size_t zeichen = text.size();
  for (std::size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
       i = text.find_first_of("\r\n", i + 1)) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    else ++zeichen;
  }
  return zeichen;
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

// Qt's text classes pass no exception on cleanly: memory running out
// inside them would leave the document half changed or leak what they had
// built. So before they take on a large piece of work, room for it is
// tried out here, where running out still changes nothing.
void RaumPruefen(std::size_t zeichen) {
  // The document's own UTF-16 copy of the text, and room for it to grow.
  constexpr std::size_t kBytesProZeichen = 4;
  constexpr std::size_t kKleinGenug = std::size_t{1} << 16;
  if (zeichen < kKleinGenug) return;
  void* probe = std::malloc(zeichen * kBytesProZeichen);
  if (!probe) throw std::bad_alloc();
  // Kept out of reach of the optimiser, which may drop an unused pair.
  static void* volatile abgelegt;
  abgelegt = probe;
  std::free(abgelegt);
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
    const int bis = arbeit ? StueckEndeImFeld(anfang, ende) : ende;
    QString roh;
    for (; block.isValid() && (block.position() < bis || bis == ende); block = block.next()) {
      const int laenge = block.length() - 1;
      if (laenge <= sicher) {
        ++zeilen;
        continue;
      }
      if (roh.isNull()) roh = arbeit ? Ausschnitt(anfang, bis) : doc->toRawText();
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
  // Each line break before a block is one position but two bytes.
  const QTextDocument* doc = document();
  int unten = 0, oben = doc->blockCount() - 1;
  while (unten < oben) {
    const int mitte = (unten + oben + 1) / 2;
    const QTextBlock block = doc->findBlockByNumber(mitte);
    if (block.position() + mitte <= byteOffset) unten = mitte;
    else oben = mitte - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(unten);
  const qsizetype imBlock = std::min<qsizetype>(byteOffset - block.position() - unten,
                                                block.length() - 1);
  return block.position() + static_cast<int>(std::max<qsizetype>(0, imBlock));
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

namespace {

std::size_t gStueckgroesse = std::size_t{256} << 10;

// Where a piece that should end near `ziel` ends: after the next LF, so
// that a piece holds whole lines and never parts a CR from its LF.
std::size_t StueckEnde(std::string_view text, std::size_t anfang, std::size_t ziel) {
  if (ziel >= text.size()) return text.size();
  const std::size_t lf = text.find('\n', std::max(ziel, anfang + 1) - 1);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

// Frees a document that the field has let go of. Freeing the lines of a
// large text takes longer than the event loop may wait, so a pool thread
// does it: nothing of the document is shared with this thread any more but
// values with atomic reference counts (strings, fonts, formats).
void Entsorgen(QTextDocument* doc) {
  doc->setParent(nullptr);
  doc->moveToThread(nullptr);
  QThreadPool::globalInstance()->start([doc] {
    delete doc;
#ifdef __GLIBC__
    // Its many small blocks lie between others on the heap, which glibc
    // gives back to the system only when asked.
    malloc_trim(0);
#endif
  });
}

}  // namespace

std::size_t TMemo::Stueckgroesse() { return gStueckgroesse; }
void TMemo::SetStueckgroesse(std::size_t bytes) { gStueckgroesse = std::max<std::size_t>(bytes, 1); }

bool TMemo::StueckweiseLesen(LangeArbeit& arbeit,
                             const std::function<void(std::string_view)>& nimm) const {
  if (bytes_) {
    const std::string_view text = *bytes_;
    for (std::size_t p = 0; p < text.size();) {
      const std::size_t e = StueckEnde(text, p, p + Stueckgroesse());
      nimm(text.substr(p, e - p));
      p = e;
      if (!arbeit.Schritt(static_cast<qint64>(p), static_cast<qint64>(text.size()))) return false;
    }
    return true;
  }
  // Read through a cursor: the whole raw text at once would hold up the
  // event loop for as long as reading all of it takes.
  const int ende = document()->characterCount() - 1;
  for (int p = 0; p < ende;) {
    const int e = StueckEndeImFeld(p, ende);
    nimm(NachWindows1252(Ausschnitt(p, e)));
    p = e;
    if (!arbeit.Schritt(p, ende)) return false;
  }
  return true;
}

int TMemo::StueckEndeImFeld(int anfang, int ende) const {
  const auto schritt = static_cast<int>(std::min<std::size_t>(Stueckgroesse(), INT_MAX / 2));
  if (anfang + schritt >= ende) return ende;
  const QTextBlock block = document()->findBlock(anfang + schritt);
  return block.position() > anfang ? block.position()
                                   : std::min(ende, block.position() + block.length());
}

QString TMemo::Ausschnitt(int von, int bis) const {
  QTextCursor cursor(document());
  cursor.setPosition(von);
  cursor.setPosition(bis, QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

bool TMemo::ErsetzeGanzenTextStueckweise(std::string_view text, LangeArbeit& arbeit) {
  if (static_cast<std::size_t>(TextLaenge()) == text.size()) {
    bool gleich = true;
    std::size_t p = 0;
    arbeit.SetAbschnitt(0, 0.2);
    const bool weiter = StueckweiseLesen(arbeit, [&](std::string_view stueck) {
      gleich = gleich && text.substr(p, stueck.size()) == stueck;
      p += stueck.size();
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
  return Fuellen(naechstes, text.size(), arbeit, true, std::nullopt);
}

bool TMemo::GanzenTextUmwandeln(const Umwandler& umwandeln) {
  if (static_cast<std::size_t>(TextLaenge()) <= Stueckgroesse())
    return ErsetzeGanzenText(umwandeln(GanzerText()));
  // An unchanged text is not replaced: the selection stays.
  return StueckweiseUmwandeln(umwandeln, true, false);
}

bool TMemo::SelektionUmwandeln(const Umwandler& umwandeln) {
  const QTextCursor cursor = textCursor();
  if (static_cast<std::size_t>(SelLength()) <= Stueckgroesse()) {
    ErsetzeSelektion(umwandeln(SelektierterText()));
    return true;
  }
  if (cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1)
    return StueckweiseUmwandeln(umwandeln, false, true);
  return SelektionStueckweiseUmwandeln(umwandeln);
}

bool TMemo::SelektionStueckweiseUmwandeln(const Umwandler& umwandeln) {
  // Room for the selection's converted copy beside the document, tried
  // before the work's own windows take any.
  RaumPruefen(static_cast<std::size_t>(TextLaenge() + SelLength()));
  LangeArbeit arbeit(QStringLiteral("Der Text wird umgewandelt …"));
  const QTextCursor auswahl = textCursor();
  const int anfang = auswahl.selectionStart();
  const int ende = auswahl.selectionEnd();
  const int textEnde = document()->characterCount() - 1;
  // A selection of most of the text goes into a new document with the rest
  // around it, as a conversion of the whole text does. A smaller one is
  // replaced where it stands: then neither the rest of the text nor the
  // document is copied, and the old text that the field keeps until it
  // tidies up stays less than half of all it holds, below where Qt would
  // copy all of it at once to tidy up.
  const bool neuesDokument = ende - anfang > textEnde / 2;
  const int von = neuesDokument ? 0 : anfang;
  const int bis = neuesDokument ? textEnde : ende;

  // The pieces, the selection's converted, each with the number of
  // positions it took in the field; none reaches across an end of the
  // selection.
  std::vector<std::pair<std::string, int>> stuecke;
  std::size_t hinzu = 0, gesamt = 0, caret = 0;
  arbeit.SetAbschnitt(0, 0.2);
  for (int p = von; p < bis;) {
    const int e = std::min(StueckEndeImFeld(p, bis), p < anfang ? anfang : p < ende ? ende : bis);
    std::string stueck = NachWindows1252(Ausschnitt(p, e));
    if (p >= anfang && p < ende) {
      stueck = umwandeln(stueck);
      hinzu += FeldZeichen(stueck);
    }
    gesamt += stueck.size();
    if (p < ende) caret = gesamt;
    stuecke.emplace_back(std::move(stueck), e - p);
    p = e;
    if (!arbeit.Schritt(p - von, bis - von)) return false;
  }
  KapazitaetPruefen(hinzu);
  arbeit.SetAbschnitt(0.2, 1);
  if (neuesDokument) {
    std::size_t i = 0;
    const auto naechstes = [&](std::string& stueck) {
      if (i == stuecke.size()) return false;
      stueck = std::move(stuecke[i++].first);
      return true;
    };
    return Fuellen(naechstes, gesamt, arbeit, false, caret);
  }

  // The document's own copy grows by what is inserted, perhaps by moving
  // all of it: memory that runs out must do so before the first piece.
  RaumPruefen(static_cast<std::size_t>(TextLaenge()) + gesamt);
  // Once the first piece is replaced, the old text is gone: "Abbrechen" is
  // greyed.
  arbeit.OhneAbbruch();
  QTextCursor schreiber(document());
  int p = anfang;
  document()->setUndoRedoEnabled(false);
  try {
    for (std::size_t i = 0; i < stuecke.size(); ++i) {
      const QString neu = AusWindows1252(std::exchange(stuecke[i].first, {}));
      schreiber.setPosition(p);
      schreiber.setPosition(p + stuecke[i].second, QTextCursor::KeepAnchor);
      schreiber.insertText(neu);
      p += static_cast<int>(neu.size());
      if (!arbeit.Schritt(static_cast<qint64>(i + 1), static_cast<qint64>(stuecke.size())) &&
          arbeit.Aufgegeben())
        break;
    }
  } catch (...) {
    document()->setUndoRedoEnabled(true);
    throw;
  }
  document()->setUndoRedoEnabled(true);
  schreiber.setPosition(p);
  setTextCursor(schreiber);
  ensureCursorVisible();
  return true;
}

bool TMemo::StueckweiseUmwandeln(const Umwandler& umwandeln, bool nurWennGeaendert,
                                 bool caretAmEnde) {
  LangeArbeit arbeit(QStringLiteral("Der Text wird umgewandelt …"));
  std::vector<std::string> stuecke;
  std::size_t gesamt = 0;
  bool gleich = true;
  arbeit.SetAbschnitt(0, 0.2);
  const bool weiter = StueckweiseLesen(arbeit, [&](std::string_view stueck) {
    stuecke.push_back(umwandeln(stueck));
    gleich = gleich && stuecke.back() == stueck;
    gesamt += stuecke.back().size();
  });
  if (!weiter) return false;
  if (gleich && nurWennGeaendert) return true;
  if (gesamt > maxLength_) throw KapazitaetsFehler();
  arbeit.SetAbschnitt(0.2, 1);
  std::size_t i = 0;
  const auto naechstes = [&](std::string& stueck) {
    if (i == stuecke.size()) return false;
    stueck = std::move(stuecke[i++]);
    return true;
  };
  return Fuellen(naechstes, gesamt, arbeit, false,
                 caretAmEnde ? std::optional<std::size_t>(gesamt) : std::nullopt);
}

bool TMemo::Fuellen(const std::function<bool(std::string&)>& naechstes, std::size_t gesamt,
                    LangeArbeit& arbeit, bool abbrechbar, std::optional<std::size_t> caret) {
  RaumPruefen(gesamt);
  QTextDocument* alt = document();
  auto* neu = new QTextDocument(this);
  neu->setDocumentLayout(new QPlainTextDocumentLayout(neu));
  neu->setUndoRedoEnabled(false);
  neu->setDefaultFont(alt->defaultFont());
  neu->setDefaultTextOption(alt->defaultTextOption());
  neu->setDocumentMargin(alt->documentMargin());
  neu->setDefaultCursorMoveStyle(alt->defaultCursorMoveStyle());
  neu->setUseDesignMetrics(alt->useDesignMetrics());
  // The field deletes a document of its own once another takes its place,
  // at once and on this thread.
  alt->setParent(this);

  // Work that may be cancelled fills the new document under the side view,
  // while the field keeps showing the old one, untouched: a cancel then
  // only drops the new document. Giving the old one back to the field
  // would lay out every one of its lines again.
  // Work that may not be cancelled fills the field's own new document and
  // lets the old one go at once, so that the two are never held whole.
  int breite = 0;
  if (abbrechbar) {
    breite = NebenansichtAnlegen(neu);
  } else {
    arbeit.OhneAbbruch();
    bytes_.reset();
    ganzerTextWirdErsetzt_ = true;
    setDocument(neu);
    DokumentAnschliessen();
    Entsorgen(alt);
  }
  const auto verwerfen = [&] {
    if (abbrechbar) {
      nebenansicht_->setDocument(nullptr);
      Entsorgen(neu);
    }
    ganzerTextWirdErsetzt_ = false;
  };

  std::string bytes;
  bool nurCrLf = true;
  bool steuerzeichen = false;
  try {
    // A little room over the expected length: a file whose lines end in a
    // lone LF grows as it is read, and growing the string would copy it.
    bytes.reserve(gesamt + gesamt / 16);
    QTextCursor schreiber(neu);
    std::string stueck;
    while (naechstes(stueck)) {
      // One edit block per piece: the layout takes in each piece as a whole.
      schreiber.beginEditBlock();
      schreiber.insertText(AusWindows1252(stueck));
      schreiber.endEditBlock();
      steuerzeichen = steuerzeichen || HatSteuerzeichen(stueck);
      nurCrLf = nurCrLf && NurCrLfZeilenumbrueche(stueck);
      bytes += stueck;
      if (!arbeit.Schritt(static_cast<qint64>(std::min(bytes.size(), gesamt)),
                          static_cast<qint64>(gesamt)) &&
          (abbrechbar || arbeit.Aufgegeben())) {
        verwerfen();
        return false;
      }
    }
  } catch (...) {
    verwerfen();
    throw;
  }
  if (abbrechbar) {
    bytes_.reset();
    setDocument(neu);
    DokumentAnschliessen();
    nebenansicht_->setDocument(nullptr);
    Entsorgen(alt);
  }
  breiteDerNebenansicht_ = breite;
  ganzerTextWirdErsetzt_ = false;
  steuerzeichenMoeglich_ = steuerzeichen;
  neu->setUndoRedoEnabled(true);
  if (caret) {
    SetSelektion(static_cast<qsizetype>(*caret), 0);
    ensureCursorVisible();
  } else {
    setTextCursor(QTextCursor(neu));
    verticalScrollBar()->setValue(0);
  }
  if (nurCrLf) bytes_ = std::move(bytes);
  return true;
}

int TMemo::NebenansichtAnlegen(QTextDocument* doc) {
  if (!nebenansicht_) {
    nebenansicht_ = new QPlainTextEdit(this);
    nebenansicht_->hide();
    nebenansicht_->setLineWrapMode(lineWrapMode());
    nebenansicht_->setWordWrapMode(wordWrapMode());
    nebenansicht_->setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    nebenansicht_->setHorizontalScrollBarPolicy(horizontalScrollBarPolicy());
  }
  // A plain text layout takes its width from the first view that shows
  // it and lays out every line again only for that view or a wider one.
  // The side view, as wide as the field, is that first view: the field can
  // then take the filled document, and give it back, without a new layout.
  nebenansicht_->resize(size());
  nebenansicht_->viewport()->resize(viewport()->size());
  nebenansicht_->setDocument(doc);
  // The layout takes the width as the widest line so far until its first
  // line is laid out; laid out only once the document is full, that line
  // would look narrower than that and have every line measured to find
  // the widest. The field does this as it shows the empty document.
  doc->documentLayout()->blockBoundingRect(doc->firstBlock());
  return viewport()->width();
}

void TMemo::resizeEvent(QResizeEvent* event) {
  // A document laid out under the side view follows a wider field by
  // itself; a narrower one would keep the lines of the old width.
  if (breiteDerNebenansicht_ > viewport()->width()) {
    breiteDerNebenansicht_ = NebenansichtAnlegen(document());
    nebenansicht_->setDocument(nullptr);
  } else if (breiteDerNebenansicht_ < viewport()->width()) {
    breiteDerNebenansicht_ = 0;
  }
  QPlainTextEdit::resizeEvent(event);
}

}  // namespace umlautix
