#include <QApplication>

#include "Fenster.h"
#include "Hauptfenster.h"
#include "Sitzung.h"
#include "Sprache.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The main window ends the program through its close query, not the
  // last window that happens to close.
  QApplication::setQuitOnLastWindowClosed(false);
  if (!umlautix::DeutschLaden(app))
    qWarning("umlautix: Qts deutsche Übersetzung (qtbase_de) fehlt; "
             "Qts eigene Dialoge erscheinen englisch.");
  umlautix::FensterErzeugen();
  umlautix::SitzungBeitreten(app);
  umlautix::Programmfenster->Show();
  app.exec();
  umlautix::FensterZerstoeren();
  return 0;
}
