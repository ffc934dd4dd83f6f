// Writes the program's icon to the file named on the command line, for the
// desktop integration that installs it beside the program.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "Programmsymbol.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: umlautix_symbol ZIEL.png\n");
    return 2;
  }
  if (!umlautix::ProgrammSymbol().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", argv[1]);
    return 1;
  }
  return 0;
}
