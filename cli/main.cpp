#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_set>

#include "Abbruch.h"
#include "Auftrag.h"
#include "Meldungen.h"
#include "Optionen.h"
#include "Parallel.h"
#include "Stapel.h"
#include "Textdatei.h"

using namespace umlautix::cli;

namespace {

void Melden(const std::string& text) {
  std::fputs((std::string(kProgramm) + ": " + text + "\n").c_str(), stderr);
}

void Ausgabefehler(int fehlernummer) {
  Melden(MitPunkt("Standardausgabe: Stream-Schreibfehler. " + umlautix::Systemgrund(fehlernummer)));
}

// Every folder a walk finds files in stays open until they are done: as
// many as the system lets the program have.
void MehrDeskriptoren() {
  rlimit grenze {};
  if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0 || grenze.rlim_cur >= grenze.rlim_max) return;
  grenze.rlim_cur = grenze.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &grenze);
}

// Files rewritten in place wait for the disk, reading what is not in the
// cache and while their batch is synced, so more threads than cores keep
// the cores busy.
unsigned Faeden(Ziel ziel) {
  const unsigned kerne = std::max(1u, std::thread::hardware_concurrency());
  return ziel == Ziel::VorOrt ? 4 * kerne : kerne;
}

}  // namespace

int main(int argc, char* argv[]) {
  const Optionen optionen = Auswerten(argc, argv);
  if (!optionen.fehler.empty()) {
    Melden(optionen.fehler);
    Melden(std::string("Weitere Informationen mit \xC2\xBB") + kProgramm + " --help\xC2\xAB.");
    return 2;
  }
  if (optionen.hilfe || optionen.version) {
    const std::string text = optionen.hilfe ? Hilfetext() : Versionstext();
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    Ausgabefehler(errno);
    return 2;
  }
  AufraeumenBeiSignalen();
  MehrDeskriptoren();

  Einstellungen einstellung = optionen.einstellung;
  // Output goes file by file, so each large file is converted on all cores.
  if (einstellung.ziel == Ziel::Ausgabe) einstellung.strom.faeden = Faeden(Ziel::Ausgabe);
  const std::vector<std::string> pfade = optionen.pfade.empty() ? std::vector<std::string>{"-"} : optionen.pfade;
  bool fehlgeschlagen = false, geaendert = false;
  auto melden = [&](Bericht& bericht) {
    if (!bericht.fehler.empty()) Melden(bericht.fehler);
    // Written whole: a name that -0 ends with NUL would stop fputs.
    if (!bericht.ausgabe.empty()) std::fwrite(bericht.ausgabe.data(), 1, bericht.ausgabe.size(), stdout);
    fehlgeschlagen |= bericht.fehlgeschlagen;
    geaendert |= bericht.geaendert;
  };

  try {
    if (einstellung.ziel == Ziel::Ausgabe) {
      // One after the other, as they stand on the command line; a file
      // named twice goes out twice, as cat does.
      for (const Fund& fund : Sammeln(pfade)) {
        Bericht bericht = Bearbeiten(fund, einstellung);
        melden(bericht);
      }
    } else if (einstellung.ziel == Ziel::VorOrt) {
      // Each file once, whatever its names among the inputs, and that
      // known before the first is changed.
      std::vector<Fund> funde = Sammeln(pfade);
      OhneDoppelte(funde);
      Einmal einmal(funde);
      einstellung.einmal = &einmal;
      VorOrtUmschreiben(funde, einstellung, Faeden(einstellung.ziel), melden);
    } else {
      // -p reads only: the files are checked while the walk goes on, and
      // a file that was reported under one name is not under another.
      Zulauf zulauf(pfade);
      std::unordered_set<Schluessel, SchluesselStreuung> gemeldet;
      Parallel(
          [&](std::size_t i) { return zulauf.Vorhanden(i); }, Faeden(einstellung.ziel),
          [&](std::size_t i) { return Bearbeiten(zulauf[i], einstellung); },
          [&](Bericht& bericht) {
            if (!bericht.datei || gemeldet.insert(*bericht.datei).second) melden(bericht);
          });
    }
    if (std::fflush(stdout) != 0) throw AusgabeFehler(errno);
  } catch (const AusgabeFehler& fehler) {
    Ausgabefehler(fehler.Fehlernummer());
    return 2;
  }
  if (fehlgeschlagen) return 2;
  return einstellung.ziel == Ziel::Pruefen && geaendert ? 1 : 0;
}
