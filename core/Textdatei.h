#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct stat;

namespace umlautix {

// A text file is its bytes: Windows-1252 characters, no byte-order mark,
// no trailer. Only the line breaks are touched, and only on reading.

// CR LF, a lone CR and a lone LF each become CR LF, in one pass from the
// front; every other byte stays as it is.
std::string ZeilenumbruecheVereinheitlichen(std::string bytes);

// Why a text file could not be read or written. The caller words the
// message; this carries what it needs.
class TextdateiFehler : public std::exception {
 public:
  enum class Art {
    Oeffnen,     // the file cannot be opened or read
    Erstellen,   // the file cannot be created or replaced
    Schreiben,   // fewer bytes reached the disk than the text has
    Kapazitaet,  // the text is larger than the reader may take
    Geraet,      // a device, which is never read as a text
    KeineDaten,  // a pipe whose data stopped coming, or came too slowly
    Veraendert,  // the target is no longer the file that was read
    Sicherung,   // a backup from a save that was cut off lies beside the file
  };

  TextdateiFehler(Art art, int fehlernummer, std::string sicherung = {}, bool daneben = false);
  Art art() const noexcept { return art_; }
  int Fehlernummer() const noexcept { return fehlernummer_; }
  const char* what() const noexcept override;
  // Where a file written through its name keeps its old content after
  // this error: a name in the file's folder (SicherungDaneben) or a path;
  // empty where the file is unchanged.
  const std::string& Sicherung() const noexcept { return sicherung_; }
  bool SicherungDaneben() const noexcept { return daneben_; }

 private:
  Art art_;
  int fehlernummer_;
  std::string sicherung_;
  bool daneben_;
};

// How long reading a pipe may take: the most time without new data, and
// the most time in all.
struct Lesefristen {
  std::chrono::milliseconds pause{2000};
  std::chrono::milliseconds gesamt{10000};
};

// Keeps reading a non-blocking pipe within the fristen, counted from its
// construction: Warten returns once fd has data (or its end) and raises
// KeineDaten where it came too late.
class Stromwaechter {
 public:
  explicit Stromwaechter(Lesefristen fristen);
  void Warten(int fd) const;

 private:
  std::chrono::steady_clock::time_point ende_;
  std::chrono::milliseconds pause_;
};

// The whole file at pfad with its line breaks made CR LF. A file, or a
// text after the line breaks are made CR LF, of more than hoechstens bytes
// raises Kapazitaet; the size is checked before the file is read, and no
// more than one byte beyond hoechstens is ever read.
// Devices are refused (Geraet) without reading. A named pipe or a socket
// is read up to its end only while its data keeps coming within the
// fristen; otherwise KeineDaten. A pipe without a writer is empty.
std::string TextdateiLesen(const std::string& pfad, std::size_t hoechstens,
                           Lesefristen fristen = {});

// The same reading of a regular file, block by block, so that a caller can
// keep a window answering between blocks. The file is opened and its size
// checked on construction; each Weiter appends the next block, its line
// breaks made CR LF, to ziel. Errors and limits as for TextdateiLesen;
// anything but a regular file raises Geraet.
class TextdateiLeser {
 public:
  TextdateiLeser(const std::string& pfad, std::size_t hoechstens);
  ~TextdateiLeser();
  TextdateiLeser(const TextdateiLeser&) = delete;
  TextdateiLeser& operator=(const TextdateiLeser&) = delete;

  // The file's size when it was opened.
  std::size_t Groesse() const { return groesse_; }
  // Before the first Weiter: counts the next `block` bytes towards the
  // length the text will have once its line breaks are CR LF, and raises
  // Kapazitaet as soon as that exceeds the limit, so that such a file is
  // refused after a quick pass over its bytes instead of after reading all
  // of it. False once all is counted; a file that cannot exceed the limit
  // needs no count.
  bool Zaehlen(std::size_t block);
  std::size_t Gezaehlt() const { return gezaehlt_; }
  // Reads up to `block` bytes of the file; false once the file has ended
  // (nothing is appended then).
  bool Weiter(std::string& ziel, std::size_t block);

 private:
  int fd_;
  std::size_t groesse_;
  std::size_t hoechstens_;
  std::size_t ausgegeben_ = 0;
  std::size_t gezaehlt_ = 0;
  std::size_t laengeMitCrLf_ = 0;
  bool crGezaehlt_ = false;
  // The block before ended with a CR that already stands for a whole
  // line break: an LF that follows it belongs to it.
  bool crDavor_ = false;
  std::string puffer_;
};

// What a file was when it was read. A save that is handed it replaces the
// file only while the name still leads to that file, unchanged: same file
// system and inode, size, and modification and change times.
struct Dateistand {
  unsigned long long geraet = 0;
  unsigned long long inode = 0;
  long long groesse = 0;
  long long geaendertSek = 0, geaendertNsek = 0;
  long long statusSek = 0, statusNsek = 0;
};

// The state of the open file fd; false with errno set where it cannot be
// asked.
bool DateistandLesen(int fd, Dateistand& stand);

// The state that fstat gave.
Dateistand DateistandVon(const struct stat& st);

// Bytes to save that need not lie in memory whole.
class Textquelle {
 public:
  virtual ~Textquelle() = default;
  virtual std::size_t Groesse() const = 0;
  // Writes the `laenge` bytes from `von` on to fd; false with errno set
  // where that failed.
  virtual bool Teil(int fd, std::size_t von, std::size_t laenge) const = 0;
  bool SchreibenNach(int fd) const { return Teil(fd, 0, Groesse()); }
  // Whether the file open as fd holds exactly these bytes from its start
  // (it may be longer); false also where it cannot be read.
  virtual bool Gleich(int fd) const = 0;
};

// Whether the file open as fd holds `bytes` at `stelle`.
bool GleicheBytes(int fd, std::size_t stelle, std::string_view bytes);

// The moments of a save at which a test acts as another program would:
// the target is open; the new file is written, still without a name; it
// has its name, right before it takes the target's place; the old content
// of a file written through its name is kept aside; half of the new text
// is written through the name.
enum class Speicherschritt { Geoeffnet, Geschrieben, Benannt, Gesichert, Halb };
using Speicherhaken = std::function<void(Speicherschritt)>;

// Writes text to pfad exactly as it is, so that a failed save leaves the
// previous file whole and a successful one changes nothing but the content.
// Usually the bytes go to a new file beside the target, which takes the
// target's place only once every byte is on the disk; it carries the
// target's owner, group, permissions and extended attributes (ACLs). Where
// that new file could not be the same file in all but its content (a
// folder the user may not write, a second hard link, an owner or attribute
// the user may not give it, a name that cannot be replaced), the target is
// written through its own name instead, after the room for the new text
// has been reserved on the disk, and after the old content was put on the
// disk beside it (or in the temporary folder) as a backup that goes once
// the new text is whole: see TextdateiSchreibenIn. A symbolic link keeps pointing at its
// target, which receives the text; a device or pipe is written into.
// The new file has no name until every byte is on the disk, so that an end
// of the program at any moment leaves at most a file that
// ZwischendateienEntfernen removes.
void TextdateiSchreiben(const std::string& pfad, std::string_view text);

// The same save of the bytes of quelle. With erwartet, the target must
// still be that file right before it is replaced or its first byte is
// written, and a missing one is not created; otherwise Veraendert, and
// nothing was changed.
void TextdateiSchreiben(const std::string& pfad, const Textquelle& quelle,
                        const Dateistand* erwartet = nullptr);

// The same save of the file `name` in the folder open as `ordner`, for a
// folder that others may write: every step (the target opened, the new
// file made, named and renamed, the backup) is taken relative to that
// descriptor, and a symbolic link at `name` is refused (ELOOP), never
// followed. With erwartet, a backup left by an earlier save that was cut
// off refuses the save (Sicherung); and written through the name, a file
// that another program changed meanwhile raises Veraendert with its old
// content still in the backup that the error names. `haken` runs at each
// Speicherschritt.
void TextdateiSchreibenIn(int ordner, const std::string& name, const Textquelle& quelle,
                          const Dateistand* erwartet = nullptr, const Speicherhaken* haken = nullptr);

// A save of a file found in a walked folder, in two halves, so that a run
// over many files pays for the disk once for all of them: Vorbereiten
// writes the new text into a file without a name beside the target and
// gives it the target's owner, group, permissions and extended attributes;
// the caller puts every such file on the disk at once (Neu(): syncfs, or
// fsync); Einsetzen then checks that the name still leads to the file as
// it was read and puts the new file in its place; the caller syncs the
// folder. Until Einsetzen the target is untouched, and an Ersetzung
// dropped without it leaves nothing, since the new file has no name.
// The Speicherschritte come as in TextdateiSchreibenIn, Geschrieben once
// Einsetzen begins.
class Ersetzung {
 public:
  // `gelesen` is the target, open for reading (taken over), `altSt` what
  // fstat said of it when it was read. A save that must go through the
  // target's name (a second link, an owner or attribute that cannot be
  // given, a folder that takes no new file) is done here at once, whole
  // and on the disk, as TextdateiSchreibenIn does it: nullptr then.
  // `sicherungenSehen`: false where the caller knows that no backup of an
  // earlier save can be there (a listing of the folder and the temporary
  // folder before the run held none), so that none is looked for.
  static std::unique_ptr<Ersetzung> Vorbereiten(int ordner, const std::string& name, int gelesen,
                                                const struct stat& altSt, const Textquelle& quelle,
                                                const Speicherhaken* haken = nullptr,
                                                bool sicherungenSehen = true);
  ~Ersetzung();
  Ersetzung(const Ersetzung&) = delete;
  Ersetzung& operator=(const Ersetzung&) = delete;

  // The new file, for the sync.
  int Neu() const;
  // The file system of the target.
  unsigned long long Geraet() const;
  // Only once the new file is on the disk. Raises what TextdateiSchreibenIn
  // raises (Veraendert where another program changed the target); where
  // the name cannot be replaced, the text goes through it.
  void Einsetzen(const Speicherhaken* haken = nullptr);

 private:
  struct Teile;
  explicit Ersetzung(std::unique_ptr<Teile> teile);
  std::unique_ptr<Teile> teile_;
};

// A file without a name in the folder open as `ordner`, open for reading
// and writing, for bytes that are to be put aside; -1 with errno set where
// none can be made there.
int UnbenannteDatei(int ordner);

// Whether a name in a folder is that of a backup that a save through a
// file's name left beside it (.umlautix-alt-INODE).
bool IstSicherungDaneben(std::string_view name);

// Whether the temporary folder may hold a backup that a save through a
// file's name left there (umlautix-alt-*): true also where it cannot be
// listed.
bool SicherungenImTemporaerenOrdner();

// For tests: acts as on a file system that has no files without a name,
// whose temporary files must be named.
void OhneUnbenannteDateien(bool an);

// Removes every temporary file that a save in progress has given a name.
// Safe in a signal handler, which ends the program afterwards.
void ZwischendateienEntfernen() noexcept;

// For a handler of SIGINT, SIGTERM, SIGHUP and SIGPIPE that ends the
// program: true while a file is being written through its name, which is
// finished first; the signal is raised again (with its default action)
// once it is whole. False where the handler may end the program now.
// Safe in a signal handler.
bool AbbruchAufschieben(int signal) noexcept;

// The system's reason text for an errno value, in German where the system
// has German messages, UTF-8, without trailing blanks and points.
std::string Systemgrund(int fehlernummer);

}  // namespace umlautix
