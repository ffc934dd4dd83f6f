#include <QFile>

#include "Fehler.h"
#include "TMemo.h"
#include "Textdatei.h"

namespace umlautix {
namespace {

using Art = TextdateiFehler::Art;

PlattformFehler Meldung(const TextdateiFehler& fehler, const QString& pfad) {
  const QString grund = QString::fromStdString(Systemgrund(fehler.Fehlernummer()));
  switch (fehler.art()) {
    case Art::Oeffnen:
      return PlattformFehler(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(pfad, grund));
    case Art::Erstellen:
      return PlattformFehler(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(pfad, grund));
    case Art::Schreiben:
      return PlattformFehler(QStringLiteral("Stream-Schreibfehler"));
    case Art::Kapazitaet:
      break;
  }
  return PlattformFehler(QStringLiteral("Text überschreitet Memo-Kapazität"));
}

std::string Dateiname(const QString& pfad) { return QFile::encodeName(pfad).toStdString(); }

}  // namespace

void TMemo::Laden(const QString& pfad) {
  std::string text;
  try {
    text = TextdateiLesen(Dateiname(pfad), Kapazitaet);
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
  ErsetzeGanzenText(text);
}

void TMemo::Speichern(const QString& pfad) const {
  try {
    TextdateiSchreiben(Dateiname(pfad), GanzerText());
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
}

}  // namespace umlautix
