// Opening and saving a large file, each beside what Qt and the system do
// bare: QPlainTextEdit::setPlainText of the same text, and one write() of
// the same bytes. The ratio to that baseline is reported as "x_Basis".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Hauptfenster.h"
#include "Schriften.h"
#include "TMemo.h"
#include "Windows1252.h"

namespace {

// Reads the corpus path from UMLAUTIX_CORPUS; an unset or empty variable falls back to the path
// built in as UMLAUTIX_CORPUS_DEFAULT.
QString Korpus() {
  const QByteArray pfad = qgetenv("UMLAUTIX_CORPUS");
  return pfad.isEmpty() ? QStringLiteral(UMLAUTIX_CORPUS_DEFAULT) : QString::fromLocal8Bit(pfad);
}

// A shown window with a field of the main window's size and font.
template <typename Feld>
struct Fenster {
  QWidget fenster;
  Feld* feld;
  // The field is created as a child of fenster, so the window owns and deletes it; fenster is
  // declared first and therefore already exists when feld is built.
  Fenster() : feld(new Feld(&fenster)) {
    fenster.setFont(umlautix::FensterSchrift());
    fenster.resize(860, 600);
    feld->setGeometry(umlautix::TProgrammfenster::TextFeldPlatz);
    fenster.show();
    // Letting the shown window settle here keeps its first layout and paint out of the first timed
    // iteration.
    QApplication::processEvents();
  }
};

// Seconds per iteration of the baselines, measured just before.
double gBasisLaden = 0;
// Both stay 0 when their baseline is skipped, and Verhaeltnis then writes no ratio.
double gBasisSpeichern = 0;

// For example, a basis of 0.2 s and 0.5 s measured gives x_Basis 2.5.
void Verhaeltnis(benchmark::State& state, double basis, double sekunden) {
  if (basis > 0) state.counters["x_Basis"] = sekunden / basis;
}

double Sekunden(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_SetPlainText(benchmark::State& state) {
  QFile datei(Korpus());
  if (!datei.open(QIODevice::ReadOnly)) {
    state.SkipWithError("kein Korpus; bench/make_corpus.sh oder UMLAUTIX_CORPUS");
    return;
  }
  const QByteArray bytes = datei.readAll();
  const QString text = umlautix::AusWindows1252(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  Fenster<QPlainTextEdit> f;
  std::chrono::steady_clock::duration summe{};
  // Time is summed by hand with steady_clock so that only setPlainText and the events it posts are
  // counted; clearing the field is paused out, so each iteration starts from an empty field.
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    f.feld->setPlainText(text);
    QApplication::processEvents();
    summe += std::chrono::steady_clock::now() - anfang;
    state.PauseTiming();
    f.feld->clear();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  // Iterations(3) fixes the count, so the division never is by zero.
  gBasisLaden = Sekunden(summe) / static_cast<double>(state.iterations());
}

void BM_Laden(benchmark::State& state) {
  const QString pfad = Korpus();
  if (!QFile::exists(pfad)) {
    state.SkipWithError("kein Korpus; bench/make_corpus.sh oder UMLAUTIX_CORPUS");
    return;
  }
  Fenster<umlautix::TMemo> f;
  std::chrono::steady_clock::duration summe{};
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    f.feld->Laden(pfad);
    QApplication::processEvents();
    summe += std::chrono::steady_clock::now() - anfang;
    state.PauseTiming();
    f.feld->Leeren();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * QFileInfo(pfad).size());
  // The ratio uses gBasisLaden, which BM_SetPlainText sets because it is registered, and so run,
  // before this benchmark.
  Verhaeltnis(state, gBasisLaden, Sekunden(summe) / static_cast<double>(state.iterations()));
}

struct Speicherziel {
  QTemporaryDir ordner;
  // pfad is initialised after ordner, which is declared first, so the temporary folder exists; the
  // target goes away with the folder at the end of the benchmark.
  std::string pfad = ordner.filePath("ziel.txt").toStdString();
};

void BM_EinWrite(benchmark::State& state) {
  QFile datei(Korpus());
  if (!datei.open(QIODevice::ReadOnly)) {
    state.SkipWithError("kein Korpus; bench/make_corpus.sh oder UMLAUTIX_CORPUS");
    return;
  }
  const QByteArray bytes = datei.readAll();
  Speicherziel ziel;
  std::chrono::steady_clock::duration summe{};
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    // The timed span includes open and close, and O_TRUNC makes every iteration write into an
    // emptied file.
    const int fd = ::open(ziel.pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    ::close(fd);
    summe += std::chrono::steady_clock::now() - anfang;
    // A short write marks the benchmark as failed but does not stop the loop.
    if (n != bytes.size()) state.SkipWithError("write");
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  gBasisSpeichern = Sekunden(summe) / static_cast<double>(state.iterations());
}

void BM_Speichern(benchmark::State& state) {
  const QString pfad = Korpus();
  if (!QFile::exists(pfad)) {
    state.SkipWithError("kein Korpus; bench/make_corpus.sh oder UMLAUTIX_CORPUS");
    return;
  }
  Fenster<umlautix::TMemo> f;
  // The file is loaded once, untimed, so every iteration saves the same text.
  f.feld->Laden(pfad);
  QApplication::processEvents();
  Speicherziel ziel;
  const QString zielPfad = QString::fromStdString(ziel.pfad);
  // Argument 1: a second hard link, so that the file is written through its
  // name after reserving the room, instead of being replaced.
  if (state.range(0) == 1) {
    // This untimed save creates the file, so link() has a target.
    f.feld->Speichern(zielPfad);
    if (::link(ziel.pfad.c_str(), (ziel.pfad + ".zweit").c_str()) != 0) {
      state.SkipWithError("no second link: the in-place path would not be measured");
      return;
    }
  }
  std::chrono::steady_clock::duration summe{};
  for (auto _ : state) {
    const auto anfang = std::chrono::steady_clock::now();
    f.feld->Speichern(zielPfad);
    summe += std::chrono::steady_clock::now() - anfang;
  }
  // Bytes are counted from the written file, not the corpus, since saving may change the size.
  state.SetBytesProcessed(state.iterations() * QFileInfo(zielPfad).size());
  Verhaeltnis(state, gBasisSpeichern, Sekunden(summe) / static_cast<double>(state.iterations()));
}

// Each pair in this order: the baseline first, so the ratio can be formed.
BENCHMARK(BM_SetPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Laden)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EinWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Speichern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Defaults to the offscreen platform so the benchmark runs without a display; a platform the
  // caller has already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // QApplication has already removed the options it recognises from argc and argv, so the
  // benchmark library sees only what is left.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
