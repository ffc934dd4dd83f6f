#include "Meldungen.h"


namespace umlautix::cli {

std::string MitPunkt(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string Dateimeldung(const TextdateiFehler& fehler, const std::string& pfad) {
  const std::string grund = Systemgrund(fehler.Fehlernummer());
  const auto oeffnen = [&](const std::string& warum) {
    return MitPunkt("Datei " + pfad + " kann nicht ge\xC3\xB6" "ffnet werden. " + warum);
  };
  switch (fehler.art()) {
    case TextdateiFehler::Art::Oeffnen:
      return oeffnen(grund);
    case TextdateiFehler::Art::Geraet:
      return oeffnen("Sie ist ein Ger\xC3\xA4t und keine Textdatei");
    case TextdateiFehler::Art::KeineDaten:
      return oeffnen("Ihre Daten kommen nicht in angemessener Zeit");
    case TextdateiFehler::Art::Erstellen:
      return MitPunkt("Datei \"" + pfad + "\" kann nicht erstellt werden. " + grund);
    case TextdateiFehler::Art::Schreiben:
    case TextdateiFehler::Art::Kapazitaet:
      break;
  }
  // The editor names no file here, having only one; a filter must.
  return MitPunkt(pfad + ": Stream-Schreibfehler. " + grund);
}

}  // namespace umlautix::cli
