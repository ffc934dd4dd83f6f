#include <QApplication>
#include <QFile>
#include <cstdio>

#include "Aufruf.h"
#include "Fenster.h"
#include "Hauptfenster.h"
#include "Sitzung.h"
#include "Sprache.h"

int main(int argc, char* argv[]) {
  const umlautix::Aufruf aufruf = umlautix::AufrufLesen(argc, argv);
  if (!aufruf.gueltig) {
    std::fputs(umlautix::kAufrufZeile, stderr);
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
  if (aufruf.datei != nullptr) umlautix::StartdateiOeffnen(QFile::decodeName(aufruf.datei));
  app.exec();
  umlautix::FensterZerstoeren();
  return 0;
}
