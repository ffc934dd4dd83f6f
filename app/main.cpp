#include <QApplication>
#include <QFile>
#include <cstdio>

#include "Fenster.h"
#include "Hauptfenster.h"
#include "Sitzung.h"
#include "Sprache.h"

int main(int argc, char* argv[]) {
  // Checked before Qt sees the arguments, so that a wrong call opens no
  // window and needs no display. Every option is refused, Qt's own too,
  // and an empty name, which names no file (a script's empty variable).
  if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
    std::fputs("Aufruf: umlautix [DATEI]\n", stderr);
    return 2;
  }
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
  if (argc == 2) umlautix::StartdateiOeffnen(QFile::decodeName(argv[1]));
  app.exec();
  umlautix::FensterZerstoeren();
  return 0;
}
