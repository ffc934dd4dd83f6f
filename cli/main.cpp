#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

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
  std::vector<Fund> funde = optionen.pfade.empty() ? std::vector<Fund>{{"-", {}}} : Sammeln(optionen.pfade);
  // Output to the terminal repeats a file named twice, as cat does; a
  // file changed or checked is taken once.
  if (einstellung.ziel != Ziel::Ausgabe) OhneDoppelte(funde);
  Einmal einmal(funde);
  if (einstellung.ziel != Ziel::Ausgabe) einstellung.einmal = &einmal;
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
      // One after the other, as they stand on the command line.
      for (const Fund& fund : funde) {
        Bericht bericht = Bearbeiten(fund, einstellung);
        melden(bericht);
      }
    } else if (einstellung.ziel == Ziel::VorOrt) {
      VorOrtUmschreiben(funde, einstellung, Faeden(einstellung.ziel), melden);
    } else {
      Parallel(
          funde.size(), Faeden(einstellung.ziel),
          [&](std::size_t i) { return Bearbeiten(funde[i], einstellung); }, melden);
    }
    if (std::fflush(stdout) != 0) throw AusgabeFehler(errno);
  } catch (const AusgabeFehler& fehler) {
    Ausgabefehler(fehler.Fehlernummer());
    return 2;
  }
  if (fehlgeschlagen) return 2;
  return einstellung.ziel == Ziel::Pruefen && geaendert ? 1 : 0;
}
