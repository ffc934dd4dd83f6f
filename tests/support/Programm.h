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

  SkriptInstallation skript;
};

}  // namespace umlautix::test
