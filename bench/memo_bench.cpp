// Times the text field's document operations on a large document beside
// the bare Qt calls they are built on, in one run:
//   Replace the whole text  vs  QPlainTextEdit::setPlainText
//   Read the whole text     vs  QTextDocument::toRawText (after an edit, and again)
//   Line count              (goal: under one second for 50 MB of prose)
// Usage: memo_bench [corpus]   (default: UMLAUTIX_CORPUS or the built-in path)
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Hauptfenster.h"
#include "Schriften.h"
#include "TMemo.h"
#include "Windows1252.h"

namespace {

double Sekunden(const std::function<void()>& was, int runden = 3) {
  double beste = 1e30;
  for (int i = 0; i < runden; ++i) {
    const auto start = std::chrono::steady_clock::now();
    was();
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
    beste = std::min(beste, dauer.count());
  }
  return beste;
}

void Zeile(const char* name, double s, double bytes, double basis = 0) {
  std::printf("%-44s %8.3f s %9.1f MB/s", name, s, bytes / s / 1e6);
  if (basis > 0) std::printf("   %.2fx baseline", s / basis);
  std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string pfad = argc > 1 ? argv[1] : qEnvironmentVariable("UMLAUTIX_CORPUS").toStdString();
  if (pfad.empty()) pfad = UMLAUTIX_CORPUS_DEFAULT;
  std::ifstream datei(pfad, std::ios::binary);
  if (!datei) {
    std::fprintf(stderr, "Korpus fehlt: %s (bench/make_corpus.sh legt es an)\n", pfad.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
  // A second text of the same length that differs everywhere, so that a
  // replacement can never be skipped as equal.
  std::string anders = text;
  for (char& c : anders)
    if (c == 'e') c = 'a';
  const double bytes = static_cast<double>(text.size());
  std::printf("Korpus: %s, %.1f MB\n", pfad.c_str(), bytes / 1e6);

  QWidget fenster;
  fenster.setFont(umlautix::FensterSchrift());
  fenster.resize(860, 600);
  auto* feld = new umlautix::TMemo(&fenster);
  feld->setGeometry(umlautix::TProgrammfenster::TextFeldPlatz);
  fenster.show();
  QApplication::processEvents();

  const QString qtText = umlautix::AusWindows1252(text);
  const QString qtAnders = umlautix::AusWindows1252(anders);
  bool wechsel = false;

  // Interleaved, best of three each, so that both see the same state of
  // the heap and of the machine.
  double basisSetzen = 1e30, setzen = 1e30;
  for (int runde = 0; runde < 3; ++runde) {
    basisSetzen = std::min(basisSetzen, Sekunden([&] {
      feld->QPlainTextEdit::setPlainText((wechsel = !wechsel) ? qtText : qtAnders);
    }, 1));
    QApplication::processEvents();
    setzen = std::min(setzen, Sekunden([&] {
      feld->ErsetzeGanzenText((wechsel = !wechsel) ? text : anders);
    }, 1));
    QApplication::processEvents();
  }
  // After an edit the field has to read its text back in full; unchanged
  // since the whole text was replaced, it hands on the bytes it was given.
  // Both sides are measured after the same small edit.
  const auto bearbeiten = [&] {
    QTextCursor ende(feld->document());
    ende.movePosition(QTextCursor::End);
    ende.insertText(QStringLiteral("x"));
    ende.deletePreviousChar();
  };
  QString roh;
  std::string gelesen;
  double basisLesen = 1e30, lesen = 1e30;
  for (int runde = 0; runde < 3; ++runde) {
    bearbeiten();
    basisLesen = std::min(basisLesen, Sekunden([&] { roh = feld->document()->toRawText(); }, 1));
    bearbeiten();
    lesen = std::min(lesen, Sekunden([&] { gelesen = feld->GanzerText(); }, 1));
  }
  feld->ErsetzeGanzenText(text);
  const double nochmal = Sekunden([&] { gelesen = feld->GanzerText(); });
  int zeilen = 0;
  const double zaehlen = Sekunden([&] { zeilen = feld->ZeilenAnzahl(); });

  Zeile("setPlainText (baseline)", basisSetzen, bytes);
  Zeile("Replace the whole text", setzen, bytes, basisSetzen);
  Zeile("toRawText (baseline)", basisLesen, bytes);
  Zeile("Read the whole text after an edit", lesen, bytes, basisLesen);
  Zeile("Read the whole text, unchanged since replaced", nochmal, bytes, basisLesen);
  Zeile("Line count", zaehlen, bytes);
  std::printf("display lines: %d, bytes read back equal: %s\n", zeilen,
              gelesen == text || gelesen == anders ? "yes" : "NO");
  return 0;
}
