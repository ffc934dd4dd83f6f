// Throughput of Umwandeln on a large prose text, measured against memcpy of
// the same input. At the end each measurement's time ratio to memcpy is
// printed.
//
// Inputs: "Prosa" is the corpus as it is, "Referenzen" the same text escaped
// with HinMitKlammerFolge, so dense with references -- what RueckFolge
// typically gets to read. The whole corpus is measured once in one call and
// once in pieces of 1 MiB, like a document in the editor. The difference is
// almost only the allocation of the result: 50 MB of fresh memory cost page
// faults and zeroing in the kernel on every call, one megabyte comes reused
// from the heap.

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

// A new string per run, as in Umwandeln: shows what the allocating, filling
// and freeing of so large a result costs alone.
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

// Prints everything as usual and keeps the throughputs for the summary at
// the end.
class Sammler : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      // Of repetitions the fastest counts: the machine is shared, and a
      // measurement only gets slower through someone else's load.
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
