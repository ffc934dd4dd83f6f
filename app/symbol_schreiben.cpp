// Writes the program's launcher icons into the folder named on the command
// line, for the desktop integration that installs them beside the program.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "Programmsymbol.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: umlautix_symbol ORDNER\n");
    return 2;
  }
  const QDir ordner(QString::fromLocal8Bit(argv[1]));
  for (int kante : umlautix::kStarterKanten) {
    const QString ziel = ordner.filePath(QStringLiteral("umlautix-%1.png").arg(kante));
    if (!umlautix::ProgrammSymbol(kante).save(ziel, "PNG")) {
      std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(ziel));
      return 1;
    }
  }
  return 0;
}
