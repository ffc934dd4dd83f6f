#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

// A fresh program per row of a table; a row names itself in its `name`.
template <class Zeile>
class ProgrammTestMitZeilen : public ProgrammTest, public ::testing::WithParamInterface<Zeile> {};

// A row's name as a test name: every run of characters other than ASCII
// letters and digits becomes one '_'.
std::string Zeilenname(std::string_view name);

// Names the rows of INSTANTIATE_TEST_SUITE_P by their `name`.
struct NachName {
  template <class Zeile>
  std::string operator()(const ::testing::TestParamInfo<Zeile>& info) const {
    return Zeilenname(info.param.name);
  }
};

}  // namespace umlautix::test
