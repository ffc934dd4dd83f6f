#pragma once

#include <QColor>
#include <QFontDatabase>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <array>
#include <optional>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Fehler.h"

namespace umlautix {

// "Text überschreitet Memo-Kapazität": the text would not fit the field.
PlattformFehler KapazitaetsFehler();

class LangeArbeit;
class Neufassung;

// The multi-line text field that holds the document. Outside this class
// the text is Windows-1252 bytes with CR LF line breaks; inside, Qt holds
// UTF-16 with one block per line. Offsets and lengths count CR and LF as
// one character each, as the bytes do.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* eltern = nullptr);

  // Read and replace the whole text.
  std::string GanzerText() const;
  // Does nothing when the text is equal. Otherwise nothing stays selected,
  // the caret stands at 0, the start is in view and nothing is left to undo.
  // A text longer than MaxLength raises the capacity error; the field is
  // then as it was. A text longer than Stueckgroesse goes in pieces while
  // the event loop runs (LangeArbeit); false when the user cancelled
  // before anything changed.
  bool ErsetzeGanzenText(std::string_view text);

  // The field's lines read from and written to a text file (Windows-1252
  // bytes, see Textdatei.h). A failure raises PlattformFehler with the
  // message the user is shown; a failed load leaves the field as it was.
  // A large file loads in pieces and may be cancelled: false then, and the
  // field is exactly as it was, selection, caret and view included.
  bool Laden(const QString& pfad);
  void Speichern(const QString& pfad) const;

  // A conversion that works line by line: given a piece of whole lines
  // (CR LF line breaks) it returns the piece converted, so that converting
  // piece by piece gives what converting the whole text at once gives.
  using Umwandler = std::function<std::string(std::string_view)>;
  // ErsetzeGanzenText(umwandeln(GanzerText())), in pieces for a large text:
  // the result goes into a new document, which the field takes over in one
  // step once it is complete. Until then it may be cancelled; false then,
  // and the field is exactly as it was, selection, caret, view and undo
  // included.
  bool GanzenTextUmwandeln(const Umwandler& umwandeln);
  // ErsetzeSelektion(umwandeln(SelektierterText())); a large selection in
  // pieces as above, the rest of the text copied around it.
  bool SelektionUmwandeln(const Umwandler& umwandeln);

  // Texts longer than this are replaced in pieces of about this size.
  static std::size_t Stueckgroesse();
  static void SetStueckgroesse(std::size_t bytes);

  // The most characters a file may bring into the field: enough for any
  // text a person edits, small enough that the field stays responsive.
  static constexpr std::size_t Kapazitaet = std::size_t{256} << 20;

  // The most characters the field holds, Kapazitaet unless set otherwise.
  // No command, paste or keystroke takes the text beyond it, so whatever is
  // saved from the field can be loaded again.
  std::size_t MaxLength() const { return maxLength_; }
  void SetMaxLength(std::size_t laenge) { maxLength_ = laenge; }

  // Read and replace the selection.
  std::string SelektierterText() const;
  // The caret ends directly after the inserted text, scrolled into view;
  // nothing is left to undo. Raises the capacity error, changing nothing,
  // when the text would grow beyond MaxLength.
  void ErsetzeSelektion(std::string_view text);

  void AllesMarkieren();
  void Leeren();
  void SelektionLoeschen();
  void Ausschneiden();
  void Kopieren();
  void Einfuegen();

  // Characters of the text, CR and LF counted one each.
  qsizetype TextLaenge() const;
  // Display lines as the field shows them, less a final empty one.
  int ZeilenAnzahl() const;
  // The same, counted in pieces with the event loop running for a large
  // text (LangeArbeit); false when the user cancelled.
  bool ZeilenZaehlen(int& zeilen) const;
  // Display line i (from 0) without its line break, at most 4096 characters.
  std::string EineZeile(int i) const;

  Qt::Alignment Ausrichtung() const;
  void SetAusrichtung(Qt::Alignment ausrichtung);

  // The font is the widget's font, replaced as a whole: nothing of it is
  // taken from the window's font. Its colour is the palette's text colour.
  void SetSchrift(const QFont& schrift);
  QColor Schriftfarbe() const;
  void SetSchriftfarbe(const QColor& farbe);
  // The script chosen with the font. Qt finds every glyph by its Unicode
  // code, so it changes nothing on screen; it is kept so that the font
  // dialog shows it again.
  QFontDatabase::WritingSystem Schriftsystem() const { return schriftsystem_; }
  void SetSchriftsystem(QFontDatabase::WritingSystem system) { schriftsystem_ = system; }

  // The selection over the bytes of the text.
  qsizetype SelStart() const;
  qsizetype SelLength() const;
  void SetSelektion(qsizetype start, qsizetype laenge);

  // Key combinations that belong to the main menu: the field must not take
  // them for its own editing keys (Ctrl+D would delete a character).
  void SetMenuTasten(QList<QKeySequence> tasten) { menuTasten_ = std::move(tasten); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* quelle) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* quelle) const override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Position(qsizetype byteOffset) const;
  qsizetype ByteOffset(int position) const;
  // Display lines of one block; short blocks need no layout.
  int ZeilenImBlock(const QTextBlock& block) const;
  int LayoutZeilen(const QTextBlock& block) const;
  bool PasstInEineZeile(QStringView text) const;
  void BreitenMessen() const;
  void SteuerzeichenSuchen(int position, int anzahl);
  void DokumentAnschliessen();
  // Display lines, in pieces with a step of arbeit after each when given.
  bool ZeilenSummieren(LangeArbeit* arbeit, int& zeilen) const;
  // The work in pieces on a large text (TMemoStueckweise.cpp).
  bool ErsetzeGanzenTextStueckweise(std::string_view text, LangeArbeit& arbeit);
  // Converts the text between the byte offsets anfang and ende, the rest
  // copied around it, into a new document that then replaces the field's;
  // when nothing changed and nurWennGeaendert, the field stays as it is.
  // The caret ends after the converted part, or at the start.
  bool StueckweiseUmwandeln(const Umwandler& umwandeln, std::size_t anfang, std::size_t ende,
                            bool nurWennGeaendert, bool caretDahinter);
  // Replaces the whole text by the pieces naechstes puts into its argument
  // until it returns false; gesamt is their expected length in all. The
  // caret ends at the byte offset caret, in view, or at the start.
  bool Fuellen(const std::function<bool(std::string&)>& naechstes, std::size_t gesamt,
               LangeArbeit& arbeit, std::optional<std::size_t> caret);
  // The field takes the new document over in one step, and lets its own go.
  void Uebernehmen(Neufassung& neu, std::optional<std::size_t> caret);
  // The hidden side view, made as wide as the field.
  QPlainTextEdit& Nebenansicht();
  // Raises the capacity error when the selection, replaced by hinzu
  // characters (line breaks counted two), would make the text too long.
  void KapazitaetPruefen(std::size_t hinzu) const;
  // The same for the user's own edits: shows the error instead of raising
  // it and returns whether the edit may go ahead.
  bool PasstHinein(std::size_t hinzu) const;

  QList<QKeySequence> menuTasten_;
  QFontDatabase::WritingSystem schriftsystem_ = QFontDatabase::Any;
  // Advance width per character in the current font: Latin-1 by code point,
  // the Windows-1252 letters above it by their byte. Negative where only a
  // real layout can tell (control characters, glyphs the font lacks).
  mutable std::array<double, 256> breiten_{};
  mutable std::array<double, 32> breitenOben_{};
  mutable bool breitenGueltig_ = false;
  // The widest character; zero when some glyph is missing from the font.
  // A line no longer than the field's width over it fits whatever it holds,
  // unless the text may hold control characters (a tab is wide).
  mutable double breitestes_ = 0;
  bool steuerzeichenMoeglich_ = false;
  bool ganzerTextWirdErsetzt_ = false;
  std::size_t maxLength_ = Kapazitaet;
  // The whole text as bytes, kept from the last replacement of the whole
  // text until the document changes.
  std::optional<std::string> bytes_;
  // The last display line asked for, so printing line by line is linear.
  mutable int merkZeile_ = -1;
  mutable int merkBlock_ = -1;
  QPlainTextEdit* nebenansicht_ = nullptr;
  // The width the field's document was laid out at in the side view; 0
  // when the field lays it out itself.
  int breiteDerNebenansicht_ = 0;
  QMetaObject::Connection geaendert_;
  QMetaObject::Connection aenderung_;
};

}  // namespace umlautix
