#include "Stueckweise.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>

#include "Windows1252.h"

namespace umlautix {
namespace {

std::size_t gStueckgroesse = std::size_t{256} << 10;

}  // namespace

std::size_t Stueckgroesse() { return gStueckgroesse; }
void SetStueckgroesse(std::size_t bytes) { gStueckgroesse = std::max<std::size_t>(bytes, 1); }

bool IstSteuerzeichen(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool HatSteuerzeichen(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c != '\r' && c != '\n' &&
           IstSteuerzeichen(Windows1252Zeichen(static_cast<unsigned char>(c)));
  });
}

bool NurCrLfZeilenumbrueche(std::string_view text) {
  for (size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
       i = text.find_first_of("\r\n", i + 2)) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') return false;
  }
  return true;
}

std::size_t FeldZeichen(std::string_view text) {
  std::size_t zeichen = text.size();
  for (std::size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
       i = text.find_first_of("\r\n", i + 1)) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    else ++zeichen;
  }
  return zeichen;
}

std::size_t StueckEnde(std::string_view text, std::size_t anfang, std::size_t ziel) {
  if (ziel >= text.size()) return text.size();
  const std::size_t lf = text.find('\n', std::max(ziel, anfang + 1) - 1);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

int StueckEndeImDokument(const QTextDocument& doc, int anfang, int ende) {
  const auto schritt = static_cast<int>(std::min<std::size_t>(Stueckgroesse(), INT_MAX / 2));
  if (anfang + schritt >= ende) return ende;
  const QTextBlock block = doc.findBlock(anfang + schritt);
  return block.position() > anfang ? block.position()
                                   : std::min(ende, block.position() + block.length());
}

QString Ausschnitt(const QTextDocument& doc, int von, int bis) {
  QTextCursor cursor(const_cast<QTextDocument*>(&doc));
  cursor.setPosition(von);
  cursor.setPosition(bis, QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

int PositionImDokument(const QTextDocument& doc, qsizetype byteOffset) {
  // Each line break before a block is one position but two bytes.
  int unten = 0, oben = doc.blockCount() - 1;
  while (unten < oben) {
    const int mitte = (unten + oben + 1) / 2;
    const QTextBlock block = doc.findBlockByNumber(mitte);
    if (block.position() + mitte <= byteOffset) unten = mitte;
    else oben = mitte - 1;
  }
  const QTextBlock block = doc.findBlockByNumber(unten);
  const qsizetype imBlock = std::min<qsizetype>(byteOffset - block.position() - unten,
                                                block.length() - 1);
  return block.position() + static_cast<int>(std::max<qsizetype>(0, imBlock));
}

bool StueckweiseLesen(const QTextDocument& doc, const std::string* bytes, std::size_t von,
                      std::size_t bis, const std::function<bool(std::string_view)>& nimm) {
  if (bytes) {
    const std::string_view text = std::string_view(*bytes).substr(0, bis);
    for (std::size_t p = von; p < text.size();) {
      const std::size_t e = StueckEnde(text, p, p + Stueckgroesse());
      if (!nimm(text.substr(p, e - p))) return false;
      p = e;
    }
    return true;
  }
  // Through a cursor: the whole raw text at once would hold up the event
  // loop for as long as reading all of it takes.
  const int ende = PositionImDokument(doc, static_cast<qsizetype>(bis));
  for (int p = PositionImDokument(doc, static_cast<qsizetype>(von)); p < ende;) {
    const int e = StueckEndeImDokument(doc, p, ende);
    if (!nimm(NachWindows1252(Ausschnitt(doc, p, e)))) return false;
    p = e;
  }
  return true;
}

void Entsorgen(QTextDocument* doc) {
  // Nothing of the document is shared with this thread any more but values
  // with atomic reference counts (strings, fonts, formats).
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

Neufassung::Neufassung(const QTextDocument& vorlage, QPlainTextEdit& ansicht, QObject* eltern,
                       std::size_t erwartet)
    : ansicht_(ansicht) {
  RaumPruefen(erwartet);
  doc_ = new QTextDocument(eltern);
  doc_->setDocumentLayout(new QPlainTextDocumentLayout(doc_));
  doc_->setUndoRedoEnabled(false);
  doc_->setDefaultFont(vorlage.defaultFont());
  doc_->setDefaultTextOption(vorlage.defaultTextOption());
  doc_->setDocumentMargin(vorlage.documentMargin());
  doc_->setDefaultCursorMoveStyle(vorlage.defaultCursorMoveStyle());
  doc_->setUseDesignMetrics(vorlage.useDesignMetrics());
  // A plain text layout takes its width from the first view that shows it
  // and lays out every line again only for that view or a wider one.
  ansicht_.setDocument(doc_);
  // The layout takes the width as the widest line so far until its first
  // line is laid out; laid out only once the document is full, that line
  // would look narrower than that and have every line measured to find
  // the widest. The field does this as it shows the empty document.
  doc_->documentLayout()->blockBoundingRect(doc_->firstBlock());
  schreiber_ = QTextCursor(doc_);
  // A little room over the expected length: a file whose lines end in a
  // lone LF grows as it is read, and growing the string would copy it.
  bytes_.reserve(erwartet + erwartet / 16);
}

Neufassung::~Neufassung() {
  if (!doc_) return;
  schreiber_ = QTextCursor();
  ansicht_.setDocument(nullptr);
  Entsorgen(doc_);
}

void Neufassung::Anhaengen(std::string_view stueck) {
  // One edit block per piece: the layout takes in each piece as a whole.
  schreiber_.beginEditBlock();
  schreiber_.insertText(AusWindows1252(stueck));
  schreiber_.endEditBlock();
  zeichen_ += FeldZeichen(stueck);
  steuerzeichen_ = steuerzeichen_ || HatSteuerzeichen(stueck);
  nurCrLf_ = nurCrLf_ && NurCrLfZeilenumbrueche(stueck);
  bytes_ += stueck;
}

QTextDocument* Neufassung::Uebergeben(std::string& bytes) {
  schreiber_ = QTextCursor();
  bytes = std::move(bytes_);
  return std::exchange(doc_, nullptr);
}

}  // namespace umlautix
