/*
 * Creates fresh windows for each test: SetUp shows the main window and waits until it is exposed,
 * and TearDown destroys the windows; both then let queued events run.
 */
#include "Programm.h"

#include <QApplication>
#include <QTest>

#include "Fenster.h"
#include "Hauptfenster.h"

namespace umlautix::test {

void ProgrammTest::SetUp() {
  FensterErzeugen();
  Programmfenster->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Programmfenster));
  Ereignisse();
}

void ProgrammTest::TearDown() {
  FensterZerstoeren();
  Ereignisse();
}

bool ProgrammTest::WartenBisAktiv(QWidget* fenster) {
  return QTest::qWaitFor([fenster] { return QApplication::activeWindow() == fenster; });
}

std::string Zeilenname(std::string_view name) {
  std::string ergebnis;
  bool trenner = false;
  for (const char c : name) {
    const bool zeichen = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!zeichen) {
      // A separator is owed only after a kept character, so leading runs vanish and trailing ones
      // add nothing: "a - b!" gives "a_b".
      trenner = !ergebnis.empty();
      continue;
    }
    if (trenner) ergebnis += '_';
    trenner = false;
    ergebnis += c;
  }
  return ergebnis;
}

void ProgrammTest::Ereignisse() {
  // Handling events can post more, hence the three steps.
  QApplication::processEvents();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

}  // namespace umlautix::test
