#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace umlautix::test {

// What a command-line tool prints; a failed run fails the test.
QString ProgrammAusgabe(const QString& programm, const QStringList& argumente);

// The page count of a PDF file (pdfinfo), or -1.
int Seitenzahl(const QString& pdf);

// The text of each page as pdftotext lays it out: lines without trailing
// blanks, empty lines left out.
std::vector<QStringList> SeitenText(const QString& pdf);

// All pages' lines in order.
QStringList GedruckteZeilen(const QString& pdf);

}  // namespace umlautix::test
