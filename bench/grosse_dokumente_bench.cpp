// Opening a large file through the open command's handler and converting
// it through a menu item's handler, in pieces with the event loop running
// (the program as it is) beside the same handlers with the text going into
// the field in one piece (setPlainText, as before), in one run; the same
// for "Zeilen zählen" and for converting a selection of all but the first
// and last 100 characters, each beside itself done at once. For each:
//   the longest stretch without the event loop running (goal: 100 ms),
//   the whole command's time (goal: not over the one-piece time),
//   the peak memory (goal: not over the one-piece peak).
// Times are wall clock and CPU time of the one thread; on a shared machine
// the CPU time is the steadier of the two. ">100 ms" counts the stretches
// over the goal (wall / CPU); STRECKEN=1 lists those over 30 ms CPU.
// Last, "Abbrechen" at a fifth of opening the file again over itself: the
// time until the command returns, and the memory before and after; for the
// corpus, Escape and "Abbrechen" at several moments of a conversion, with
// the document checked afterwards.
// Usage: grosse_dokumente_bench [corpus] [copies for the large file, 4]
#include <malloc.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Dialoge.h"
#include "Fenster.h"
#include "Hauptfenster.h"
#include "Interaktion.h"
#include "Sprache.h"
#include "LangeArbeit.h"
#include "TMemo.h"
#include "Windows1252.h"
#include "Zeilenzaehler.h"

namespace {

using umlautix::Programmfenster;
using umlautix::TMemo;

std::string KorpusPfad(int argc, char* argv[]) {
  if (argc > 1) return argv[1];
  const char* pfad = std::getenv("UMLAUTIX_CORPUS");
  return pfad != nullptr && *pfad != '\0' ? pfad : UMLAUTIX_CORPUS_DEFAULT;
}

// Opens the one file it is given; every other question is answered "no".
class Antworten : public umlautix::Interaktion {
 public:
  explicit Antworten(QString pfad) : pfad_(std::move(pfad)) {}
  bool OeffnenDialog(umlautix::TOpenDialog& dialog) override {
    dialog.FileName = pfad_;
    return true;
  }
  bool SpeichernDialog(umlautix::TSaveDialog&) override { return false; }
  bool SchriftDialog(umlautix::TFontDialog&) override { return false; }
  bool DruckDialog(umlautix::TPrintDialog&) override { return false; }
  bool Bestaetigung(const QString&) override { return false; }
  void Fehlerbox(const QString& meldung) override {
    std::fprintf(stderr, "Fehler: %s\n", meldung.toLocal8Bit().constData());
  }
  void AdresseOeffnen(const QString&) override {}

 private:
  QString pfad_;
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long StatusKb(const char* feld) {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  const std::string name = std::string(feld) + ":";
  while (std::getline(status, zeile))
    if (zeile.rfind(name, 0) == 0) return std::atol(zeile.c_str() + name.size());
  return -1;
}

struct Messung {
  double wandMs = 0, cpuMs = 0;              // the whole command
  double laengsteWandMs = 0, laengsteCpuMs = 0;  // without the event loop
  double spitzeMb = 0;                       // peak resident memory over the start
  int ueber100Wand = 0, ueber100Cpu = 0;     // stretches longer than 100 ms
};

// Runs the command from within the event loop and notes, through a timer
// that fires on every pass of the loop, the longest time between passes.
Messung Messen(const std::function<void()>& befehl) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // peak resident size := current
  const long startKb = StatusKb("VmRSS");
  Messung m;
  QElapsedTimer wand;
  double letzteWand = 0, letzteCpu = 0;
  const auto takt = [&] {
    const double w = static_cast<double>(wand.nsecsElapsed()) / 1e6, c = CpuMs();
    m.laengsteWandMs = std::max(m.laengsteWandMs, w - letzteWand);
    m.laengsteCpuMs = std::max(m.laengsteCpuMs, c - letzteCpu);
    m.ueber100Wand += w - letzteWand > 100;
    m.ueber100Cpu += c - letzteCpu > 100;
    if (std::getenv("STRECKEN") && c - letzteCpu > 30)
      std::fprintf(stderr, "  Strecke %.0f ms CPU bei %.0f ms\n", c - letzteCpu, w);
    letzteWand = w;
    letzteCpu = c;
  };
  QTimer uhr;
  uhr.setTimerType(Qt::PreciseTimer);
  uhr.setInterval(0);
  QObject::connect(&uhr, &QTimer::timeout, takt);
  QTimer::singleShot(0, [&] {
    uhr.start();
    const double cpu0 = CpuMs();
    wand.start();
    letzteCpu = cpu0;
    befehl();
    takt();
    m.wandMs = static_cast<double>(wand.nsecsElapsed()) / 1e6;
    m.cpuMs = CpuMs() - cpu0;
    uhr.stop();
    QCoreApplication::exit();
  });
  QCoreApplication::exec();
  m.spitzeMb = static_cast<double>(StatusKb("VmHWM") - startKb) / 1024;
  return m;
}

void Zeile(const char* was, const Messung& m, const Messung* basis) {
  std::printf("%-34s %8.0f %8.0f %9.1f %9.1f %5d/%-5d %9.0f", was, m.wandMs, m.cpuMs,
              m.laengsteWandMs, m.laengsteCpuMs, m.ueber100Wand, m.ueber100Cpu, m.spitzeMb);
  if (basis)
    std::printf("   Zeit %.2fx (CPU %.2fx), Speicher %.2fx", m.wandMs / basis->wandMs,
                m.cpuMs / basis->cpuMs, m.spitzeMb / basis->spitzeMb);
  std::printf("\n");
  std::fflush(stdout);
}

// Escape and "Abbrechen" at several moments of a conversion of the whole
// text and of over half of it selected: afterwards the document must be
// byte for byte the one before, with its selection, and the memory back
// where it was. Prints what it found; FEHLER marks a wrong result.
void UmwandelnAbbrechen(TMemo& feld) {
  const std::string vorher = umlautix::NachWindows1252(feld.document()->toRawText());
  struct Moment {
    double anteil;
    bool escape;
    bool selektion;
  };
  for (const Moment& moment : {Moment{0.1, true, false}, Moment{0.5, false, false},
                               Moment{0.9, true, false}, Moment{1, false, false},
                               Moment{0.5, true, true}, Moment{1, true, true}}) {
    const qsizetype selStart = moment.selektion ? 100 : 0;
    const qsizetype selLaenge = moment.selektion ? feld.TextLaenge() * 3 / 5 : 0;
    feld.SetSelektion(selStart, selLaenge);
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    const long vorherKb = StatusKb("VmRSS");
    QElapsedTimer seitAbbruch;
    std::function<void()> warten = [&] {
      QProgressDialog* dialog = umlautix::LangeArbeit::Dialog();
      if (!dialog) return;
      if (dialog->value() < static_cast<int>(dialog->maximum() * moment.anteil)) {
        QTimer::singleShot(1, warten);
        return;
      }
      seitAbbruch.start();
      if (moment.escape) {
        QKeyEvent taste(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &taste);
      } else {
        dialog->findChild<QPushButton*>()->click();
      }
    };
    double zurueckMs = -1;
    Messen([&] {
      QTimer::singleShot(0, warten);
      (moment.selektion ? Programmfenster->HinSelektOhne : Programmfenster->HinOhneKlammer)
          ->trigger();
      if (seitAbbruch.isValid()) zurueckMs = static_cast<double>(seitAbbruch.nsecsElapsed()) / 1e6;
    });
    QThreadPool::globalInstance()->waitForDone();
    const bool gleich = umlautix::NachWindows1252(feld.document()->toRawText()) == vorher &&
                        feld.SelStart() == selStart && feld.SelLength() == selLaenge;
    std::printf("%s bei %3.0f %% (%s): %s, zurueck nach %.0f ms; Speicher vorher %ld MB, danach %ld MB\n",
                moment.escape ? "Escape   " : "Abbrechen", moment.anteil * 100,
                moment.selektion ? "3/5 markiert" : "ganzer Text",
                gleich ? "Dokument wie vorher" : "FEHLER: Dokument veraendert", zurueckMs,
                vorherKb / 1024, StatusKb("VmRSS") / 1024);
    std::fflush(stdout);
  }
}

void Datei(const std::string& pfad, bool mitAbbruechen) {
  const QString datei = QString::fromStdString(pfad);
  umlautix::SetzeInteraktion(std::make_unique<Antworten>(datei));
  std::printf("\n%s, %.1f MB\n", pfad.c_str(),
              static_cast<double>(std::filesystem::file_size(pfad)) / 1e6);
  std::printf("%-34s %8s %8s %9s %9s %11s %9s\n", "", "ms", "CPU ms", "laengste", "CPU",
              ">100 ms", "Spitze MB");
  const std::size_t inStuecken = TMemo::Stueckgroesse();
  const std::size_t inEinemStueck = std::size_t{1} << 40;
  TMemo* feld = Programmfenster->TextFeld;

  const auto oeffnen = [&](std::size_t stueck) {
    feld->ErsetzeGanzenText({});
    Programmfenster->DialogOeffnen.FileName.clear();
    TMemo::SetStueckgroesse(stueck);
    const Messung m = Messen([] { Programmfenster->Oeffnen->trigger(); });
    if (Programmfenster->DialogOeffnen.FileName != datei) std::fprintf(stderr, "nicht geoeffnet\n");
    return m;
  };
  const auto umwandeln = [&](std::size_t stueck) {
    TMemo::SetStueckgroesse(stueck);
    const std::size_t vorher = static_cast<std::size_t>(feld->TextLaenge());
    const Messung m = Messen([] { Programmfenster->HinOhneKlammer->trigger(); });
    if (static_cast<std::size_t>(feld->TextLaenge()) <= vorher)
      std::fprintf(stderr, "nicht umgewandelt\n");
    return m;
  };

  // The selection: all of the text but its first and last 100 characters.
  const auto selektionUmwandeln = [&](std::size_t stueck) {
    oeffnen(inStuecken);
    TMemo::SetStueckgroesse(stueck);
    feld->SetSelektion(100, feld->TextLaenge() - 200);
    const std::size_t vorher = static_cast<std::size_t>(feld->TextLaenge());
    const Messung m = Messen([] { Programmfenster->HinSelektOhne->trigger(); });
    if (static_cast<std::size_t>(feld->TextLaenge()) <= vorher)
      std::fprintf(stderr, "Selektion nicht umgewandelt\n");
    return m;
  };
  const auto zeilenZaehlen = [&](std::size_t stueck) {
    TMemo::SetStueckgroesse(stueck);
    const Messung m = Messen([] { Programmfenster->Zeilenzaehler->trigger(); });
    if (!umlautix::ZeilenFenster->isVisible()) std::fprintf(stderr, "nicht gezaehlt\n");
    umlautix::ZeilenFenster->ZeilenZaehlerOK->click();
    return m;
  };

  const Messung oeffnenEins = oeffnen(inEinemStueck);
  const Messung umwandelnEins = umwandeln(inEinemStueck);
  const Messung oeffnenStuecke = oeffnen(inStuecken);
  const Messung umwandelnStuecke = umwandeln(inStuecken);
  const Messung zaehlenEins = zeilenZaehlen(inEinemStueck);
  const Messung zaehlenStuecke = zeilenZaehlen(inStuecken);
  const Messung selektionEins = selektionUmwandeln(inEinemStueck);
  const Messung selektionStuecke = selektionUmwandeln(inStuecken);
  Zeile("Oeffnen, setPlainText (bisher)", oeffnenEins, nullptr);
  Zeile("Oeffnen, in Stuecken", oeffnenStuecke, &oeffnenEins);
  Zeile("Umwandeln, setPlainText (bisher)", umwandelnEins, nullptr);
  Zeile("Umwandeln, in Stuecken", umwandelnStuecke, &umwandelnEins);
  Zeile("Zeilen zaehlen, auf einmal", zaehlenEins, nullptr);
  Zeile("Zeilen zaehlen, in Stuecken", zaehlenStuecke, &zaehlenEins);
  Zeile("Selektion umwandeln, auf einmal", selektionEins, nullptr);
  Zeile("Selektion umwandeln, in Stuecken", selektionStuecke, &selektionEins);
  TMemo::SetStueckgroesse(inStuecken);

  // "Abbrechen" at a fifth of the load of the same file over the document
  // that is open: how long until the command has returned, and what the
  // program holds afterwards beside before.
  oeffnen(inStuecken);
  malloc_trim(0);
  const long vorherKb = StatusKb("VmRSS");
  QElapsedTimer seitAbbruch;
  double zurueckMs = 0;
  std::function<void()> beiEinemFuenftel = [&] {
    QProgressDialog* dialog = umlautix::LangeArbeit::Dialog();
    if (!dialog) return;
    if (dialog->value() < dialog->maximum() / 5) {
      QTimer::singleShot(1, beiEinemFuenftel);
      return;
    }
    seitAbbruch.start();
    dialog->cancel();
  };
  const Messung abbrechen = Messen([&] {
    QTimer::singleShot(0, beiEinemFuenftel);
    Programmfenster->Oeffnen->trigger();
    zurueckMs = static_cast<double>(seitAbbruch.nsecsElapsed()) / 1e6;
  });
  QThreadPool::globalInstance()->waitForDone();
  std::printf("Abbrechen bei 20 %%: zurueck nach %.0f ms; Speicher vorher %ld MB, Spitze +%.0f MB, "
              "danach %ld MB\n",
              zurueckMs, vorherKb / 1024, abbrechen.spitzeMb, StatusKb("VmRSS") / 1024);
  if (mitAbbruechen) UmwandelnAbbrechen(*feld);
  feld->ErsetzeGanzenText({});
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  umlautix::DeutschLaden(app);
  umlautix::FensterErzeugen();
  Programmfenster->Show();
  QApplication::processEvents();

  const std::string korpus = KorpusPfad(argc, argv);
  if (!std::filesystem::exists(korpus)) {
    std::fprintf(stderr, "kein Korpus unter %s (bench/make_corpus.sh)\n", korpus.c_str());
    return 1;
  }
  const int kopien = argc > 2 ? std::atoi(argv[2]) : 4;
  std::printf("Ziele: laengste Strecke ohne Ereignisschleife <= 100 ms; Zeit und Speicher "
              "nicht ueber dem bisherigen Wert\n");
  Datei(korpus, true);

  // The large file: the corpus several times over, beside it.
  const std::string gross = korpus + ".gross";
  {
    std::ifstream ein(korpus, std::ios::binary);
    const std::string inhalt((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    std::ofstream aus(gross, std::ios::binary);
    for (int i = 0; i < kopien; ++i) aus << inhalt;
  }
  Datei(gross, false);
  std::filesystem::remove(gross);
  umlautix::SetzeInteraktion(nullptr);
  umlautix::FensterZerstoeren();
  return 0;
}
