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

void ProgrammTest::Ereignisse() {
  QApplication::processEvents();
  QApplication::sendPostedEvents();
  QApplication::processEvents();
}

}  // namespace umlautix::test
