#include <QFile>

#include "Fehler.h"
#include "LangeArbeit.h"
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

bool TMemo::Laden(const QString& pfad) {
  try {
    TextdateiLeser leser(Dateiname(pfad), Kapazitaet);
    if (leser.Groesse() <= Stueckgroesse()) {
      std::string text;
      while (leser.Weiter(text, leser.Groesse() + 1)) {
      }
      return ErsetzeGanzenText(text);
    }
    // Read as the pieces go in, so that the file is never held twice.
    LangeArbeit arbeit(QStringLiteral("Die Datei wird geöffnet …"));
    const auto naechstes = [&](std::string& stueck) {
      stueck.clear();
      return leser.Weiter(stueck, Stueckgroesse());
    };
    return Fuellen(naechstes, leser.Groesse(), arbeit, true, false);
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
}

void TMemo::Speichern(const QString& pfad) const {
  try {
    TextdateiSchreiben(Dateiname(pfad), GanzerText());
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
}

}  // namespace umlautix
