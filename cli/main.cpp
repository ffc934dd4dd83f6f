#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "Auftrag.h"
#include "Meldungen.h"
#include "Optionen.h"
#include "Parallel.h"
#include "Textdatei.h"

using namespace umlautix::cli;

namespace {

void Melden(const std::string& text) {
  std::fputs((std::string(kProgramm) + ": " + text + "\n").c_str(), stderr);
}

// Files rewritten in place wait mostly for the disk (every save is synced),
// so more threads than cores keep the cores busy.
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
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  }

  Einstellungen einstellung = optionen.einstellung;
  // Output goes file by file, so each large file is converted on all cores.
  if (einstellung.ziel == Ziel::Ausgabe) einstellung.strom.faeden = Faeden(Ziel::Ausgabe);
  std::vector<Fund> funde = optionen.pfade.empty() ? std::vector<Fund>{{"-", {}}} : Sammeln(optionen.pfade);
  // Output to the terminal repeats a file named twice, as cat does; a
  // file changed or checked is taken once.
  if (einstellung.ziel != Ziel::Ausgabe) OhneDoppelte(funde);
  bool fehlgeschlagen = false, geaendert = false;
  auto melden = [&](Bericht& bericht) {
    if (!bericht.fehler.empty()) Melden(bericht.fehler);
    if (!bericht.ausgabe.empty()) std::fputs(bericht.ausgabe.c_str(), stdout);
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
    } else {
      Parallel(
          funde.size(), Faeden(einstellung.ziel),
          [&](std::size_t i) { return Bearbeiten(funde[i], einstellung); }, melden);
    }
    if (std::fflush(stdout) != 0) throw AusgabeFehler(errno);
  } catch (const AusgabeFehler& fehler) {
    Melden(MitPunkt("Standardausgabe: Stream-Schreibfehler. " + umlautix::Systemgrund(fehler.Fehlernummer())));
    return 2;
  }
  if (fehlgeschlagen) return 2;
  return einstellung.ziel == Ziel::Pruefen && geaendert ? 1 : 0;
}
