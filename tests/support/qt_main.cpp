#include <gtest/gtest.h>

#include <QApplication>

#include "Sprache.h"

// Window tests run in one QApplication with Qt's German texts, as the
// program does.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  umlautix::DeutschLaden(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
