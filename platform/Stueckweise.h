#pragma once

#include <QString>
#include <QTextCursor>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QObject;
class QPlainTextEdit;
class QTextDocument;

namespace umlautix {

// The work the text field does in pieces on a large text, apart from the
// widget that shows it: reading a document's text piece by piece, building
// a new text in a document of its own, and letting go of a large document.
// A piece holds whole lines, so that the event loop can run between two
// pieces (LangeArbeit), and work that is cancelled has changed nothing.

// About the bytes of a text, as the field takes them:
// control characters, which a layout may draw wider than the font says (a
// tab) or not at all;
bool IstSteuerzeichen(char16_t c);
bool HatSteuerzeichen(std::string_view text);
// whether every line break is a CR LF, so that the bytes are what the
// field will give back;
bool NurCrLfZeilenumbrueche(std::string_view text);
// the characters the field counts for them: a lone CR or LF becomes a
// CR LF there.
std::size_t FeldZeichen(std::string_view text);

// Texts longer than this are read and built in pieces of about this size.
std::size_t Stueckgroesse();
void SetStueckgroesse(std::size_t bytes);

// Where a piece of text that begins at anfang and should end near ziel
// ends: after the next LF, so that it never parts a CR from its LF.
std::size_t StueckEnde(std::string_view text, std::size_t anfang, std::size_t ziel);

// The same in a document, over positions (a line break is one position):
// at a block's start, at most at ende.
int StueckEndeImDokument(const QTextDocument& doc, int anfang, int ende);
// The text between two positions, line breaks as U+2029.
QString Ausschnitt(const QTextDocument& doc, int von, int bis);
// The position of a byte offset of the text, each line break being two
// bytes (CR LF) but one position.
int PositionImDokument(const QTextDocument& doc, qsizetype byteOffset);

// Gives the text from byte offset von to bis to nimm, in Windows-1252 with
// CR LF line breaks, in pieces of whole lines (the last may end at bis),
// until nimm returns false; false then. bytes, where known, are the
// document's whole text: read from there, which is far quicker.
bool StueckweiseLesen(const QTextDocument& doc, const std::string* bytes, std::size_t von,
                      std::size_t bis, const std::function<bool(std::string_view)>& nimm);

// Frees a document that no view shows any more. Freeing the lines of a
// large text takes longer than the event loop may wait: a pool thread does
// it.
void Entsorgen(QTextDocument* doc);

// Raises std::bad_alloc when the memory a document needs for zeichen
// characters cannot be had. Qt's text classes pass no exception on
// cleanly, so before they take on a large piece of work, room for it is
// tried out where running out still changes nothing.
void RaumPruefen(std::size_t zeichen);

// A new text for the field, built piece by piece in a document of its own
// while the field goes on showing its document untouched: dropping the new
// one is all a cancel has to do. A hidden side view, as wide as the field,
// shows the new document meanwhile, so that its layout takes the field's
// width and the field can take the document over without laying out every
// line again.
class Neufassung {
 public:
  // A document with the settings of vorlage (font, options, margin), owned
  // by eltern, shown in the side view ansicht, which must be as wide as
  // the field already. Room is tried for about erwartet characters.
  Neufassung(const QTextDocument& vorlage, QPlainTextEdit& ansicht, QObject* eltern,
             std::size_t erwartet);
  // A document not handed over is let go of.
  ~Neufassung();
  Neufassung(const Neufassung&) = delete;
  Neufassung& operator=(const Neufassung&) = delete;

  // Appends one piece of whole lines (Windows-1252 bytes).
  void Anhaengen(std::string_view stueck);

  // Bytes appended so far.
  std::size_t Laenge() const { return bytes_.size(); }
  // Characters as the field counts them: a lone CR or LF becomes a CR LF.
  std::size_t Zeichen() const { return zeichen_; }
  // Whether some piece held characters that a layout may draw wider than
  // the font says (a tab) or not at all.
  bool Steuerzeichen() const { return steuerzeichen_; }
  // Whether every line break was a CR LF, so that the bytes are the text.
  bool NurCrLf() const { return nurCrLf_; }

  // The document, still in the side view, for the field to take over; the
  // bytes appended go into bytes. Afterwards this object owns nothing.
  QTextDocument* Uebergeben(std::string& bytes);

 private:
  QPlainTextEdit& ansicht_;
  QTextDocument* doc_;
  QTextCursor schreiber_;
  std::string bytes_;
  std::size_t zeichen_ = 0;
  bool steuerzeichen_ = false;
  bool nurCrLf_ = true;
};

}  // namespace umlautix
