#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Baum.h"
#include "Strom.h"

namespace umlautix::cli {

enum class Ziel { Ausgabe, VorOrt, Pruefen };

// The steps of a batch of -i: every new version is written, without a
// name; all of them are on the disk; one has taken its file's place (after
// each); all have, and the folders are about to be synced.
enum class Stapelschritt { Geschrieben, Dauerhaft, Eingesetzt, VorOrdnern };

struct Einstellungen {
  StromEinstellung strom;
  Ziel ziel = Ziel::Ausgabe;
  bool null = false;  // -0: the names that -p prints end with NUL, not a line break
  // Runs between reading a file and saving it with -i, where another
  // program may change the file; a test's second writer acts here.
  std::function<void(const std::string& pfad)> vorDemSpeichern;
  // Runs at each step of that save (Speicherschritt), where a test acts as
  // someone who may write the folder.
  Speicherhaken beimSpeichern;
  bool seite = false;    // standard input is an HTML page
  bool alsText = false;  // pages too are converted as plain text, as the editor does
  // -i: a file found in a walk is saved in two halves (Ersetzung), the
  // second half with its batch (Stapel.h); otherwise each file alone.
  bool stapeln = false;
  // The most files in a batch; 0: as many as the descriptors allow.
  std::size_t stapel = 0;
  // Runs at each step of a batch, where a test stops the run.
  std::function<void(Stapelschritt)> imStapel;
  // -i: takes each file once, whatever its names among the inputs.
  Einmal* einmal = nullptr;
  // -i: whether the temporary folder may hold a backup of an earlier save
  // (SicherungenImTemporaerenOrdner); where not, a file found in a walk
  // is looked for only where its folder's listing held one.
  bool sicherungenAnderswo = true;
};

// A file's new version that waits for the rest of its batch.
struct Wartend {
  std::unique_ptr<Ersetzung> ersetzung;
  std::shared_ptr<const OffenerOrdner> ordner;  // held open until the batch is done
  std::string pfad;
};

// What became of one input.
struct Bericht {
  std::string ausgabe;  // for standard output: the path that -p found
  std::string fehler;   // for standard error, without the program's name
  bool geaendert = false;
  bool fehlgeschlagen = false;
  // With Einstellungen::stapeln: the new version, still to be put in place.
  std::unique_ptr<Wartend> wartend;
  // Which file was read (device and inode), where one was opened.
  std::optional<Schluessel> datei;
};

// Standard output could not take the bytes; nothing after that can be
// delivered, so it ends the run.
class AusgabeFehler : public std::runtime_error {
 public:
  explicit AusgabeFehler(int fehlernummer);
  int Fehlernummer() const { return fehlernummer_; }

 private:
  int fehlernummer_;
};

// Writes all of `bytes` to fd 1 or raises AusgabeFehler.
void AufAusgabe(std::string_view bytes);

// Converts one input as `einstellung` says; with Ziel::Ausgabe the bytes go
// to `ausgabe`. A failure of the input is in the report; the input itself
// is unchanged then.
Bericht Bearbeiten(const Fund& fund, const Einstellungen& einstellung,
                   const std::function<void(std::string_view)>& ausgabe = AufAusgabe);

}  // namespace umlautix::cli
