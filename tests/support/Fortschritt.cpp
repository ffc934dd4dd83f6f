/*
 * Helpers for tests of long work and of large texts; the first acts later, from inside the event
 * loop.
 */
#include "Fortschritt.h"

#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "LangeArbeit.h"

namespace umlautix::test {

void BeimErstenSchrittAbbrechen() {
  // Zero delay: this runs only once the work has started and turned the event loop, when its
  // dialog exists.
  QTimer::singleShot(0, [] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    ASSERT_NE(dialog, nullptr) << "no work running in steps";
    auto* knopf = dialog->findChild<QPushButton*>();
    ASSERT_NE(knopf, nullptr);
    EXPECT_EQ(knopf->text(), "Abbrechen");
    knopf->click();
  });
}

std::string Zeilen(int anzahl, const std::string& zeile) {
  std::string text;
  for (int i = 0; i < anzahl; ++i) text += zeile + std::to_string(i) + "\r\n";
  return text;
}

}  // namespace umlautix::test
