// A whole-text conversion command on a large document, end to end from the
// menu item to the field holding the result, beside the field's own Replace
// the whole text with that same result, in one run. Both start from the
// original text in the field. At the end the ratio of the two is printed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Fenster.h"
#include "Hauptfenster.h"
#include "Sprache.h"
#include "Umwandlung.h"

namespace {

using umlautix::Programmfenster;

std::string KorpusPfad() {
  const char* pfad = std::getenv("UMLAUTIX_CORPUS");
  return pfad != nullptr && *pfad != '\0' ? pfad : UMLAUTIX_CORPUS_DEFAULT;
}

struct Korpus {
  std::string text;
  std::string ergebnis;  // the text as the command leaves it
};

const Korpus& Daten() {
  static const Korpus k = [] {
    Korpus geladen;
    std::ifstream datei(KorpusPfad(), std::ios::binary);
    geladen.text.assign(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
    geladen.ergebnis = umlautix::Umwandeln(geladen.text, umlautix::HinOhneKlammerFolge);
    return geladen;
  }();
  return k;
}

bool KorpusFehlt(benchmark::State& state) {
  if (!Daten().text.empty()) return false;
  const std::string meldung = "kein Korpus unter " + KorpusPfad() + " (bench/make_corpus.sh)";
  state.SkipWithError(meldung.c_str());
  return true;
}

// Every run starts with the original text in the field, outside the timing.
void Zuruecksetzen(benchmark::State& state) {
  state.PauseTiming();
  Programmfenster->TextFeld->ErsetzeGanzenText(Daten().text);
  QApplication::processEvents();
  state.ResumeTiming();
}

void Pruefen(benchmark::State& state) {
  if (Programmfenster->TextFeld->GanzerText() != Daten().ergebnis)
    state.SkipWithError("the field does not hold the converted text");
}

void Befehl(benchmark::State& state) {
  if (KorpusFehlt(state)) return;
  for (auto _ : state) {
    Zuruecksetzen(state);
    Programmfenster->HinOhneKlammer->trigger();
  }
  Pruefen(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Daten().text.size()));
}

void Ersetzen(benchmark::State& state) {
  if (KorpusFehlt(state)) return;
  for (auto _ : state) {
    Zuruecksetzen(state);
    Programmfenster->TextFeld->ErsetzeGanzenText(Daten().ergebnis);
  }
  Pruefen(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Daten().text.size()));
}

const char* const kBefehl = "HinOhneKlammer (menu item)";
const char* const kErsetzen = "ErsetzeGanzenText (same result)";
BENCHMARK(Befehl)->Name(kBefehl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Ersetzen)->Name(kErsetzen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratio at the end.
class Merker : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        zeiten[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                              run.GetAdjustedCPUTime()};
  }
  // Wall clock and CPU time of the one thread; on a shared machine the
  // CPU time is the steadier of the two.
  std::map<std::string, std::pair<double, double>> zeiten;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  umlautix::DeutschLaden(app);
  benchmark::Initialize(&argc, argv);
  umlautix::FensterErzeugen();
  Programmfenster->Show();
  QApplication::processEvents();
  std::printf("Korpus: %s, %.1f MB\n", KorpusPfad().c_str(),
              static_cast<double>(Daten().text.size()) / 1e6);

  Merker merker;
  benchmark::RunSpecifiedBenchmarks(&merker);
  benchmark::Shutdown();
  const auto befehl = merker.zeiten.find(kBefehl);
  const auto ersetzen = merker.zeiten.find(kErsetzen);
  if (befehl != merker.zeiten.end() && ersetzen != merker.zeiten.end())
    std::printf("Befehl / ErsetzeGanzenText: %.2fx Echtzeit, %.2fx CPU (Ziel <= 1.5x)\n",
                befehl->second.first / ersetzen->second.first,
                befehl->second.second / ersetzen->second.second);
  umlautix::FensterZerstoeren();
  return 0;
}
