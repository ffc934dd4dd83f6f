#pragma once

#include <gtest/gtest.h>

#include "Skript.h"

namespace umlautix::test {

// A fresh program per test: the eight windows created in their order, the
// main window shown, every modal moment answered by the script.
class ProgrammTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lets queued events (showing, focus, layout) happen.
  static void Ereignisse();

  // Waits until the window really is the active one. QTest's own wait is
  // satisfied early by a window that belongs to the active main window.
  static bool WartenBisAktiv(QWidget* fenster);

  SkriptInstallation skript;
};

}  // namespace umlautix::test
