/*
 * Checks, for each listed button of the two save prompts, that pressing it while the main window
 * is minimised hides the prompt and enables the main window without restoring it. It also checks
 * that the text, the file and the scripted save dialog end as the row says. Each run queues at
 * most one scripted answer for the save dialog, opens the prompt, minimises the main window, then
 * clicks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "Hauptfenster.h"
#include "Programm.h"
#include "Speicherfenster.h"

namespace umlautix {
namespace {

// The buttons of the save prompts that give the document back. They only
// enable the main window: one the user has minimised meanwhile stays where
// the user put it.
struct Knopfdruck {
  const char* name;
  TForm* (*fenster)();
  QPushButton* (*knopf)();
  const char* speichern;  // the save dialog: "" not run, "x" cancelled, "f" confirmed
  bool leer;              // the document is empty afterwards
};

// Lets gtest print a row by its name alone.
void PrintTo(const Knopfdruck& fall, std::ostream* os) { *os << fall.name; }

const Knopfdruck kKnopfdruecke[] = {
    {"NeuJaGespeichert", [] { return static_cast<TForm*>(FormSpeichern2); },
     [] { return static_cast<QPushButton*>(FormSpeichern2->SpeichernJa2); }, "f", true},
    {"NeuJaAbgebrochen", [] { return static_cast<TForm*>(FormSpeichern2); },
     [] { return static_cast<QPushButton*>(FormSpeichern2->SpeichernJa2); }, "x", true},
    {"NeuNein", [] { return static_cast<TForm*>(FormSpeichern2); },
     [] { return static_cast<QPushButton*>(FormSpeichern2->SpeichernNein2); }, "", true},
    {"BeendenJaAbgebrochen", [] { return static_cast<TForm*>(FormSpeichern); },
     [] { return static_cast<QPushButton*>(FormSpeichern->SpeichernJa); }, "x", false},
};

class Speicherfenster : public test::ProgrammTest, public ::testing::WithParamInterface<Knopfdruck> {};

TEST_P(Speicherfenster, ButtonsEnableTheMainWindowWithoutShowingItAgain) {
  const Knopfdruck& fall = GetParam();
  QTemporaryDir ordner;
  ASSERT_TRUE(ordner.isValid());
  const QString datei = ordner.filePath("f.txt");
  // Only the first character is read: for "" it is the terminating zero, so neither answer is
  // queued and the save dialog must not run.
  if (fall.speichern[0] == 'f') skript->speichern.push_back(test::Bestaetigen(datei));
  if (fall.speichern[0] == 'x') skript->speichern.push_back(test::Abbrechen());

  Programmfenster->TextFeld->ErsetzeGanzenText("Entwurf");
  BlockierendesFensterOeffnen(*fall.fenster());
  Ereignisse();
  // Minimised only once the prompt is up, so the click must leave alone a window state the prompt
  // did not set.
  Programmfenster->setWindowState(Qt::WindowMinimized);
  Ereignisse();

  fall.knopf()->click();
  Ereignisse();

  EXPECT_FALSE(fall.fenster()->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_TRUE(Programmfenster->windowState() & Qt::WindowMinimized)
      << "the main window was restored";
  // 7 is the length of "Entwurf".
  EXPECT_EQ(Programmfenster->TextFeld->TextLaenge(), fall.leer ? 0 : 7);
  EXPECT_EQ(QFile::exists(datei), fall.speichern[0] == 'f');
  // One record when the save dialog ran, whether confirmed or cancelled; none for "".
  EXPECT_EQ(skript->protokoll.size(), fall.speichern[0] ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Knoepfe, Speicherfenster, ::testing::ValuesIn(kKnopfdruecke),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace umlautix
