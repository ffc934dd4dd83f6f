#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace umlautix::cli {

// Where a run of a page's bytes stands, as a browser's tokenizer reads it.
// Only these runs are ever handed to an Umsetzer; everything else (tags,
// comments, DOCTYPE, CDATA, the raw text of script and style, plaintext)
// is copied byte for byte.
enum class Art : std::uint8_t {
  Text,         // data: references are decoded, "<" may open markup
  RcDaten,      // title, textarea: references are decoded, markup is not
  WertDoppelt,  // attribute value in "..."
  WertEinfach,  // attribute value in '...'
  WertOhne,     // unquoted attribute value: ends at white space or ">"
};

struct Lauf {
  Art art;
  // The piece begins the run: for an unquoted value, the first byte
  // decides whether a value is quoted at all.
  bool anfang;
  // The run ends right after the piece. The byte that follows is then
  // never a letter, digit or "=", so a reference at the very end is
  // decoded as a browser would. Without it the run goes on in a later
  // piece.
  bool ende;
};

// The bytes a converter may change in a run of one kind, or hold back at
// the end of a piece of it.
struct Wache {
  bool hoch = false;        // every byte from 0x80 on
  std::uint8_t anzahl = 0;  // how many of `zeichen` count
  char zeichen[4] = {};
};

// Turns runs of text and attribute values into their output. One object
// per input: it may keep state from piece to piece.
class Umsetzer {
 public:
  virtual ~Umsetzer() = default;
  // Appends the conversion of `stueck` to `aus`. Unless `lauf.ende` is
  // set, returns how many bytes at the end of `stueck` it left unconverted
  // because they depend on what follows (a reference or a UTF-8 sequence
  // cut off); they come again at the front of the run's next piece. At
  // most kUmsetzerRueckhalt.
  virtual std::size_t Umsetzen(std::string_view stueck, Lauf lauf, std::string& aus) = 0;

  // A second converter that gives the same results, for another thread,
  // or none. A page is converted in pieces on all cores only with one, so
  // a converter that offers it must keep no state from run to run, and
  // must not depend on Lauf::anfang in text (a piece may begin in the
  // middle of a run of text).
  virtual std::unique_ptr<Umsetzer> Kopie() const { return nullptr; }

  // Which bytes of a run of `art` the converter may touch at all, if it
  // can say. The scanner then hands it only pieces that hold one of them
  // and copies the others itself, with the markup around them, in one
  // go: most runs of a page need nothing, and a call for each costs more
  // than the run. A piece without any of these bytes must come out as it
  // went in, nothing held back, and must not change the converter's
  // state.
  virtual bool Wachen(Art art, Wache& wache) const {
    static_cast<void>(art);
    static_cast<void>(wache);
    return false;
  }
};

constexpr std::size_t kUmsetzerRueckhalt = 40;

// The tags of a page's head, for the search of the encoding it declares
// (Erkennung.h): each tag's name, and for a meta start tag the values of
// the attributes the tree builder looks at there, decoded, or nothing
// where the tag has no such attribute.
class Kopfbeobachter {
 public:
  struct Meta {
    const std::string* charset;
    const std::string* content;
    const std::string* httpEquiv;
  };
  virtual ~Kopfbeobachter() = default;
  virtual void Tag(std::string_view name, bool endTag, const Meta* meta) = 0;
};

// A page whose elements stand too deep inside SVG or MathML to be followed.
class SeiteZuTief : public std::runtime_error {
 public:
  SeiteZuTief();
};

// How many open elements the scanner follows while SVG or MathML is open:
// there every element counts until its end tag closes it. Without them a
// page's open elements are trimmed, since paragraphs and list items left
// open are closed by tags the scanner does not follow.
constexpr std::size_t kFremdeTiefe = std::size_t{1} << 16;

// The longest tail that Seite::Umwandeln holds back: the converter's and
// the few bytes the tokenizer must see before it knows what a "<" opens.
constexpr std::size_t kSeiteRueckhalt = kUmsetzerRueckhalt + 16;

// Reads a page as the WHATWG HTML tokenizer does, just far enough to know
// where text and attribute values begin and end, and follows the tree
// builder where it switches the tokenizer (script, style, title, textarea,
// plaintext, ...; SVG and MathML; a frameset, in which it does not). Fed
// block by block; keeps its state from one block to the next.
class Seite {
 public:
  explicit Seite(Umsetzer& umsetzer);

  // Puts the page's bytes of `block` into `aus` (cleared first), runs
  // converted by the Umsetzer, the rest unchanged. Unless `letzter` is
  // set, returns the length of the tail of `block` that waits for the
  // next block, at most kSeiteRueckhalt; the caller puts it in front of
  // the next block.
  std::size_t Umwandeln(std::string_view block, bool letzter, std::string& aus);

  // Whether any byte outside text and attribute values (in a tag, a
  // comment, a script or style, ...) so far was not ASCII: such bytes are
  // never converted.
  bool WortlautNichtAscii() const { return wortlautNichtAscii_; }

  // For reading a page in pieces at once: Protokollieren() sets a scanner
  // back to where a new one starts, for a fresh start at a piece, and has
  // it record its tags; it keeps its buffers, so that a thread reads all
  // its pieces with one. With `nichtAscii` the page is known to hold bytes
  // that WortlautNichtAscii() names, and the scanner does not look for
  // them. Where this scanner has come to the piece's beginning and is
  // Neutral(), it would read the piece exactly as the fresh one did,
  // unless that one met SVG or MathML; Fortsetzen() then takes over its
  // state at the piece's end, with the stack of open elements as this
  // scanner's tags and the piece's make it.
  void Protokollieren(bool nichtAscii);
  bool Neutral() const;
  bool FremdGesehen() const { return fremdGesehen_; }
  void Fortsetzen(const Seite& stueck);

  // Reports every tag from here on to `beobachter`, or no longer with
  // nullptr.
  void Beobachten(Kopfbeobachter* beobachter);

  enum class Zustand : std::uint8_t;

 private:
  // A tag or attribute name in lower case, as far as the scanner needs it:
  // a longer one is cut, and no name it looks for is that long. The bytes
  // after the name are zero, so that names compare in whole words.
  class Name {
   public:
    static constexpr std::size_t kLaenge = 32;
    void Leeren() { *this = Name(); }
    void Anhaengen(const char* von, std::size_t anzahl);
    std::string_view Sicht() const { return {daten_, laenge_}; }
    std::size_t Laenge() const { return laenge_; }
    bool operator==(const Name& anderer) const;
    bool operator==(std::string_view anderer) const { return Sicht() == anderer; }
    bool operator!=(std::string_view anderer) const { return Sicht() != anderer; }

   private:
    char daten_[kLaenge] = {};
    std::uint8_t laenge_ = 0;
  };

  enum class Raum : std::uint8_t { Html, Svg, MathMl };
  // An open element, as far as the tree builder's choice of tokenizer
  // state depends on it. Inside an integration point of SVG or MathML,
  // start tags and text are read as HTML again.
  struct Element {
    Name name;
    Raum raum;
    bool integration;
    std::uint32_t eigenschaften;  // of an HTML element
  };

  // An attribute's value as the tokenizer decodes its references, fed in
  // pieces: for the few attributes whose values the tree builder looks at.
  // Its first kLaenge bytes are kept, the characters of references as
  // UTF-8.
  class Wertleser {
   public:
    static constexpr std::size_t kLaenge = 1024;
    void Leeren();
    void Weiter(std::string_view stueck) {
      for (const char c : stueck) Zeichen(static_cast<unsigned char>(c));
    }
    // The value ended: a reference still open is decided.
    void Ende();
    const std::string& Wert() const { return wert_; }
    // `name` in ASCII letters of either case.
    bool Ist(std::string_view name) const;

   private:
    static constexpr int kEnde = -1;
    void Zeichen(int c);
    void Anhaengen(std::string_view bytes);
    // How far a reference at the end has come: "&" and up to 33 letters
    // and digits, or "&#", "&#x" with its digits; leading zeros are not
    // kept, nor digits past a number too large for a character.
    std::string offen_;
    std::string wert_;
  };

  // The attributes whose values are looked at: the first of each name on
  // a tag counts, as in the tree builder.
  enum class Ziel : std::uint8_t { Keins, Kodierung, Typ, Charset, Content, HttpEquiv };

  // A finished tag, as the tree builder needs it.
  struct Ereignis {
    Name name;
    bool endTag, rohEnde, selbstSchliessend, fontAttribut, kodierungHtml;
  };

  void TagFertig();
  // The rarer cases of TagFertig, and the record for Protokollieren(),
  // out of its way.
  void StartTagFertig(std::uint32_t art);
  void Merken();
  void EndTagFertig();
  // Whether the attributes of the tag just named matter; readies them.
  bool AttributeMerken();
  void NameFertig();
  void WertFertig();
  // The tags that still matter to a frameset or to a Kopfbeobachter;
  // true where the tag needs nothing more.
  bool SeltenerTag();
  void KeinFrameset();
  void Rahmen();
  void TextSehen(std::string_view block, std::size_t von, std::size_t bis, bool ende);
  void Kuerzen();
  bool HtmlHier() const;
  bool FremderInhalt() const;
  bool TabelleOffen();
  void Oeffnen(Element element);

  // A converter's Wache, ready for 16 bytes at a time.
  struct Pruefung {
    alignas(16) unsigned char hoch[16];
    alignas(16) unsigned char zeichen[4][16];
    std::uint8_t anzahl;
  };
  static bool Sauber(std::string_view block, std::size_t von, std::size_t bis, const Pruefung& p);
  // Only the bytes from 0x80 on: for wortlautNichtAscii_.
  static const Pruefung kHoch;
  void WortlautPruefen(std::string_view block, std::size_t von, std::size_t bis);

  Umsetzer* umsetzer_;
  bool gewacht_ = false;  // the converter named its bytes for each Art
  Pruefung pruefungen_[5];
  Zustand zustand_;
  bool laufAnfang_ = true;       // the next byte of a run begins it
  bool endTag_ = false;          // the tag being read is an end tag
  bool rohEnde_ = false;         // ... and ends raw text or RCDATA
  bool selbstSchliessend_ = false;
  bool fontAttribut_ = false;    // color, face or size on the tag: font leaves SVG
  bool kodierungHtml_ = false;   // encoding="text/html" on annotation-xml
  bool typVersteckt_ = false;    // type="hidden" on input
  bool attributeMerken_ = false;  // the tag is one whose attributes matter
  bool wortlautNichtAscii_ = false;
  Ziel ziel_ = Ziel::Keins;      // the value being read counts
  std::uint8_t gesehen_ = 0;     // Ziel bits of the attributes the tag had
  Name tagName_;
  Name attributName_;
  Wertleser wert_;
  std::string metaWerte_[3];     // charset, content, http-equiv
  Name endName_;                 // the end tag that closes raw text or RCDATA
  std::vector<Element> offen_;  // the stack of open elements, roughly
  std::size_t kuerzenBei_;      // Kuerzen() when offen_ is this long

  // A <frameset> replaces the body unless the body has content that rules
  // it out (frameset-ok); after it, the tree builder ignores every start
  // tag but noframes, and the tokenizer stays in data. A probe for a piece
  // starts where no frameset may come.
  bool koerper_ = false;     // the tree builder has made the body
  bool framesetOk_ = true;
  bool frameset_ = false;
  bool textSehen_ = true;    // text may still rule out a frameset
  bool selten_ = true;       // TagFertig() asks SeltenerTag()
  // A reference in text that may still stand for white space, which
  // rules out nothing.
  std::uint8_t textRef_ = 0;
  std::uint32_t textZahl_ = 0;
  char textName_[8] = {};
  Kopfbeobachter* beobachter_ = nullptr;
  bool protokoll_ = false;
  bool fremdGesehen_ = false;    // an SVG or MathML element was opened
  bool untenGesucht_ = false;    // a look went past all this scanner opened
  std::size_t hoechsterStapel_ = 0;
  std::vector<Ereignis> ereignisse_;
};

}  // namespace umlautix::cli
