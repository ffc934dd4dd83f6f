// Durchsatz von Umwandeln auf einem grossen Prosatext, gemessen an memcpy
// derselben Eingabe. Am Ende steht je Messung das Zeitverhaeltnis zu memcpy.
//
// Eingaben: "Prosa" ist der Korpus wie er ist, "Referenzen" derselbe Text mit
// HinMitKlammerFolge geschuetzt, also dicht voller Referenzen -- das, was
// RueckFolge typischerweise zu lesen bekommt. Gemessen wird einmal der ganze
// Korpus in einem Aufruf und einmal in Stuecken von 1 MiB, wie ein Dokument im
// Editor. Der Unterschied ist fast nur das Anlegen des Ergebnisses: 50 MB
// frischer Speicher kosten den Kern bei jedem Aufruf Seitenfehler und Nullen,
// ein Megabyte kommt wiederverwendet aus dem Heap.

#include "Umwandlung.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using umlautix::Folge;

constexpr std::size_t dokumentGroesse = std::size_t{1} << 20;

std::string korpusPfad() {
  const char* pfad = std::getenv("UMLAUTIX_CORPUS");
  return pfad != nullptr && *pfad != '\0' ? pfad : UMLAUTIX_CORPUS_DEFAULT;
}

struct Korpus {
  std::string prosa;
  std::string referenzen;
};

const Korpus& korpus() {
  static const Korpus k = [] {
    Korpus geladen;
    std::ifstream datei(korpusPfad(), std::ios::binary);
    geladen.prosa.assign(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
    geladen.referenzen = umlautix::Umwandeln(geladen.prosa, umlautix::HinMitKlammerFolge);
    return geladen;
  }();
  return k;
}

const std::string& eingabe(bool referenzen) {
  return referenzen ? korpus().referenzen : korpus().prosa;
}

bool korpusFehlt(benchmark::State& state) {
  if (!korpus().prosa.empty()) return false;
  const std::string meldung = "kein Korpus unter " + korpusPfad() + " (bench/make_corpus.sh)";
  state.SkipWithError(meldung.c_str());
  return true;
}

void bytesMelden(benchmark::State& state, std::size_t groesse) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(groesse));
}

void kopieren(benchmark::State& state, bool referenzen) {
  if (korpusFehlt(state)) return;
  const std::string& text = eingabe(referenzen);
  std::string ziel(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(&ziel[0], text.data(), text.size());
    benchmark::DoNotOptimize(ziel.data());
    benchmark::ClobberMemory();
  }
  bytesMelden(state, text.size());
}

// Eine neue Zeichenkette je Durchlauf, wie bei Umwandeln: zeigt, was allein
// das Anlegen, Fuellen und Freigeben eines so grossen Ergebnisses kostet.
void neueKopie(benchmark::State& state, bool referenzen) {
  if (korpusFehlt(state)) return;
  const std::string& text = eingabe(referenzen);
  for (auto _ : state) {
    std::string kopie(text);
    benchmark::DoNotOptimize(kopie.data());
  }
  bytesMelden(state, text.size());
}

void umwandeln(benchmark::State& state, const Folge* liste, bool referenzen, std::size_t stueck) {
  if (korpusFehlt(state)) return;
  const std::string_view text = eingabe(referenzen);
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < text.size(); pos += stueck) {
      std::string ergebnis = umlautix::Umwandeln(text.substr(pos, stueck), *liste);
      benchmark::DoNotOptimize(ergebnis.data());
    }
  }
  bytesMelden(state, text.size());
}

// Gibt alles wie gewohnt aus und merkt sich die Durchsaetze fuer die
// Zusammenfassung am Ende.
class Sammler : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // Bei Wiederholungen zaehlt die schnellste: die Maschine ist geteilt, und
      // langsamer wird eine Messung nur durch fremde Last.
      double& bester = durchsatz_[run.run_name.function_name];
      if (it->second.value > bester) bester = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Zusammenfassen() const {
    if (durchsatz_.empty()) return;
    std::printf("\n%-48s %8s %12s\n", "Messung", "GB/s", "Zeit/memcpy");
    for (const auto& [name, bps] : durchsatz_) {
      const bool referenzen = name.find("/Referenzen") != std::string::npos;
      const auto basis = durchsatz_.find(referenzen ? "memcpy/Referenzen" : "memcpy/Prosa");
      if (basis != durchsatz_.end() && bps > 0)
        std::printf("%-48s %8.2f %12.2f\n", name.c_str(), bps / 1e9, basis->second / bps);
      else
        std::printf("%-48s %8.2f %12s\n", name.c_str(), bps / 1e9, "-");
    }
  }

 private:
  std::map<std::string, double> durchsatz_;
};

}  // namespace

int main(int argc, char** argv) {
  struct Messung {
    const char* name;
    const Folge* liste;
    bool referenzen;
  };
  const Messung messungen[] = {
      {"HinOhneKlammerFolge/Prosa", &umlautix::HinOhneKlammerFolge, false},
      {"HinMitKlammerFolge/Prosa", &umlautix::HinMitKlammerFolge, false},
      {"RueckFolge/Prosa", &umlautix::RueckFolge, false},
      {"RueckFolge/Referenzen", &umlautix::RueckFolge, true},
  };

  benchmark::RegisterBenchmark("memcpy/Prosa", kopieren, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy/Referenzen", kopieren, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("NeueKopie/Prosa", neueKopie, false)->Unit(benchmark::kMillisecond);
  for (const Messung& m : messungen) {
    benchmark::RegisterBenchmark((std::string("Umwandeln/") + m.name).c_str(), umwandeln, m.liste,
                                 m.referenzen, std::string::npos)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Umwandeln1MiB/") + m.name).c_str(), umwandeln,
                                 m.liste, m.referenzen, dokumentGroesse)
        ->Unit(benchmark::kMillisecond);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Sammler sammler;
  benchmark::RunSpecifiedBenchmarks(&sammler);
  sammler.Zusammenfassen();
  benchmark::Shutdown();
  return 0;
}
