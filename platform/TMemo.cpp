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

#include "Windows1252.h"

namespace umlautix {
namespace {

constexpr int kZeileHoechstens = 4096;

bool NurWindows1252Zeichen(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return InWindows1252(c); });
}

}  // namespace

TMemo::TMemo(QWidget* eltern) : QPlainTextEdit(eltern) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChanged, this, [this] { merkZeile_ = -1; });
}

std::string TMemo::GanzerText() const { return NachWindows1252(document()->toRawText()); }

void TMemo::ErsetzeGanzenText(std::string_view text) {
  if (static_cast<size_t>(TextLaenge()) == text.size() && GanzerText() == text) return;
  // setPlainText also empties the undo stack and puts the caret at 0.
  setPlainText(AusWindows1252(text));
  verticalScrollBar()->setValue(0);
}

std::string TMemo::SelektierterText() const {
  return NachWindows1252(textCursor().selectedText());
}

void TMemo::ErsetzeSelektion(std::string_view text) {
  QTextCursor cursor = textCursor();
  // A conversion is not one of the user's edits: it cannot be taken back
  // piecemeal, so the undo stack is emptied rather than given a step.
  document()->setUndoRedoEnabled(false);
  cursor.insertText(AusWindows1252(text));
  document()->setUndoRedoEnabled(true);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TMemo::AllesMarkieren() { selectAll(); }
void TMemo::Leeren() { clear(); }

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

bool TMemo::PasstInEineZeile(const QString& text) const {
  if (!breitenGueltig_) {
    const QFontMetricsF metrik(font());
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const QChar c = AusWindows1252(std::string_view(&byte, 1)).front();
      const bool steuerzeichen = b < 0x20 || (b >= 0x7F && b < 0xA0 && c.unicode() < 0x100);
      breiten_[static_cast<size_t>(b)] =
          steuerzeichen || !metrik.inFont(c) ? -1.0 : metrik.horizontalAdvance(c);
    }
    breitenGueltig_ = true;
  }
  const double verfuegbar = viewport()->width() - 2 * document()->documentMargin();
  // Kerning and hinting move the real width by a little; the margin keeps
  // this test on the safe side, and anything close gets a real layout.
  const double grenze = (verfuegbar - 6) / 1.03;
  double summe = 0;
  for (const QChar c : text) {
    const int code = Windows1252Code(c);
    if (code < 0) return false;
    const double w = breiten_[static_cast<size_t>(code)];
    if (w < 0) return false;
    summe += w;
    if (summe > grenze) return false;
  }
  return true;
}

int TMemo::ZeilenImBlock(const QTextBlock& block) const {
  if (block.length() <= 1 || PasstInEineZeile(block.text())) return 1;
  // The widget's own layout, so the count is what the field shows.
  document()->documentLayout()->blockBoundingRect(block);
  return std::max(1, block.layout()->lineCount());
}

int TMemo::ZeilenAnzahl() const {
  int zeilen = 0;
  const QTextDocument* doc = document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    zeilen += ZeilenImBlock(block);
  if (doc->lastBlock().length() <= 1) --zeilen;  // the empty last line
  return zeilen;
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
  // Plain text only; what cannot be written in Windows-1252 becomes "?"
  // as it enters, so what the field shows is what a save writes.
  insertPlainText(NurWindows1252(quelle->text()));
  ensureCursorVisible();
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
