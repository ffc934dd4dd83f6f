#include <QFile>
#include <QFileInfo>

#include "Fehler.h"
#include "LangeArbeit.h"
#include "TMemo.h"
#include "Textdatei.h"
#include "Wartecursor.h"

namespace umlautix {
namespace {

using Art = TextdateiFehler::Art;

PlattformFehler OeffnenFehler(const QString& pfad, const QString& grund) {
  return PlattformFehler(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(pfad, grund));
}

PlattformFehler ErstellenFehler(const QString& pfad, const QString& grund) {
  return PlattformFehler(
      QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(pfad, grund));
}

PlattformFehler Meldung(const TextdateiFehler& fehler, const QString& pfad) {
  const QString grund = QString::fromStdString(Systemgrund(fehler.Fehlernummer()));
  switch (fehler.art()) {
    case Art::Oeffnen: return OeffnenFehler(pfad, grund);
    // The editor hands the save no state to compare with, so Veraendert
    // cannot come; should it, it is a target that could not be replaced.
    case Art::Erstellen:
    case Art::Veraendert: return ErstellenFehler(pfad, grund);
    case Art::Schreiben: return PlattformFehler(QStringLiteral("Stream-Schreibfehler"));
    case Art::Geraet:
      return OeffnenFehler(pfad, QStringLiteral("Sie ist ein Gerät und keine Textdatei"));
    case Art::KeineDaten:
      return OeffnenFehler(pfad, QStringLiteral("Ihre Daten kommen nicht in angemessener Zeit"));
    case Art::Sicherung:
      return ErstellenFehler(pfad, QStringLiteral("Die Sicherung \"%1\" eines abgebrochenen "
                                                  "Speicherns liegt noch vor")
                                       .arg(QString::fromStdString(fehler.Sicherung())));
    case Art::Kapazitaet: break;
  }
  return KapazitaetsFehler();
}

const QString kUnlesbarerName = QStringLiteral(
    "Der Name enthält Bytes, die keine Zeichen in UTF-8 sind; bitte benennen Sie die Datei "
    "oder ihren Ordner um");

// Qt shows a name's bytes that are no UTF-8 as U+FFFD and cannot turn the
// name back into them: encoding it would name another file. Such a path is
// refused before anything is opened.
bool NameVerlorenGegangen(const QString& pfad) { return pfad.contains(QChar::ReplacementCharacter); }

std::string Dateiname(const QString& pfad) { return QFile::encodeName(pfad).toStdString(); }

}  // namespace

bool TMemo::Laden(const QString& pfad) {
  if (NameVerlorenGegangen(pfad)) throw OeffnenFehler(pfad, kUnlesbarerName);
  const Wartecursor warten;
  try {
    const QFileInfo datei(pfad);
    if (!datei.isFile() || static_cast<std::size_t>(datei.size()) <= Stueckgroesse())
      return ErsetzeGanzenText(TextdateiLesen(Dateiname(pfad), maxLength_));
    TextdateiLeser leser(Dateiname(pfad), maxLength_);
    LangeArbeit arbeit(QStringLiteral("Die Datei wird geöffnet …"));
    arbeit.SetAbschnitt(0, 0.02);
    while (leser.Zaehlen(std::size_t{4} << 20))
      if (!arbeit.Schritt(static_cast<qint64>(leser.Gezaehlt()), static_cast<qint64>(leser.Groesse())))
        return false;
    // Read as the pieces go in, so that the file is never held twice.
    arbeit.SetAbschnitt(0.02, 1);
    const auto naechstes = [&](std::string& stueck) {
      stueck.clear();
      return leser.Weiter(stueck, Stueckgroesse());
    };
    return Fuellen(naechstes, leser.Groesse(), arbeit, std::nullopt);
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
}

void TMemo::Speichern(const QString& pfad) const {
  if (NameVerlorenGegangen(pfad)) throw ErstellenFehler(pfad, kUnlesbarerName);
  const Wartecursor warten;
  try {
    TextdateiSchreiben(Dateiname(pfad), GanzerText());
  } catch (const TextdateiFehler& fehler) {
    throw Meldung(fehler, pfad);
  }
}

}  // namespace umlautix
