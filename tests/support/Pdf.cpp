/*
 * Reads a PDF back by running the command-line tools pdfinfo and pdftotext as child processes
 * through ProgrammAusgabe. That helper turns a failed or hung run into a test failure and an empty
 * result, so the parsers below then find nothing.
 */
#include "Pdf.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace umlautix::test {

QString ProgrammAusgabe(const QString& programm, const QStringList& argumente) {
  QProcess prozess;
  prozess.start(programm, argumente);
  // A run longer than one minute, or with a non-zero exit code, counts as failed, and its stderr
  // goes into the failure message.
  if (!prozess.waitForFinished(60000) || prozess.exitCode() != 0) {
    ADD_FAILURE() << programm.toStdString() << " ging schief: "
                  << prozess.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(prozess.readAllStandardOutput());
}

int Seitenzahl(const QString& pdf) {
  const QString info = ProgrammAusgabe(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& zeile : info.split(u'\n'))
    if (zeile.startsWith(QStringLiteral("Pages:"))) return zeile.mid(6).trimmed().toInt();
  ADD_FAILURE() << "keine Seitenzahl: " << info.toStdString();
  return -1;
}

std::vector<QStringList> SeitenText(const QString& pdf) {
  const QString text = ProgrammAusgabe(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
  std::vector<QStringList> seiten;
  for (const QString& seite : text.split(u'\f')) {
    QStringList zeilen;
    for (QString zeile : seite.split(u'\n')) {
      while (zeile.endsWith(u' ')) zeile.chop(1);
      // Empty pages keep their place as empty lists, so indices stay equal to page numbers.
      if (!zeile.isEmpty()) zeilen << zeile;
    }
    seiten.push_back(zeilen);
  }
  if (!seiten.empty() && seiten.back().isEmpty()) seiten.pop_back();  // after the last \f
  return seiten;
}

QStringList GedruckteZeilen(const QString& pdf) {
  QStringList zeilen;
  for (const QStringList& seite : SeitenText(pdf)) zeilen += seite;
  return zeilen;
}

}  // namespace umlautix::test
