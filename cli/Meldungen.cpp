#include "Meldungen.h"

#include <cerrno>

namespace umlautix::cli {

std::string MitPunkt(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string Benannt(const std::string& pfad) {
  return pfad == "-" ? std::string("Standardeingabe") : "Datei \"" + pfad + "\"";
}

std::string Dateimeldung(const TextdateiFehler& fehler, const std::string& pfad) {
  const std::string grund = Systemgrund(fehler.Fehlernummer());
  const std::string name = Benannt(pfad);
  const auto oeffnen = [&](const std::string& warum) {
    return MitPunkt(name + (pfad == "-" ? " kann nicht gelesen werden. " : " kann nicht ge\xC3\xB6" "ffnet werden. ") + warum);
  };
  switch (fehler.art()) {
    case TextdateiFehler::Art::Oeffnen:
      return oeffnen(grund);
    case TextdateiFehler::Art::Geraet:
      return oeffnen("Sie ist ein Ger\xC3\xA4t und keine Textdatei");
    case TextdateiFehler::Art::KeineDaten:
      return oeffnen("Ihre Daten kommen nicht in angemessener Zeit");
    case TextdateiFehler::Art::Erstellen:
      // The filter only ever rewrites a file that exists: what failed is
      // writing it, or (immutable, append-only) changing it at all.
      return MitPunkt(name + (fehler.Fehlernummer() == EPERM ? " kann nicht ge\xC3\xA4ndert werden. "
                                                            : " kann nicht geschrieben werden. ") +
                      grund);
    case TextdateiFehler::Art::Veraendert:
      return name + " wurde w\xC3\xA4hrend der Umwandlung ver\xC3\xA4ndert und bleibt, wie sie ist.";
    case TextdateiFehler::Art::Schreiben:
    case TextdateiFehler::Art::Kapazitaet:
      break;
  }
  // The editor names no file here, having only one; a filter must.
  return MitPunkt(name + ": Stream-Schreibfehler. " + grund);
}

std::string WortlautHinweis(const std::string& pfad, Kodierung kodierung) {
  return Benannt(pfad) +
         " enth\xC3\xA4lt Zeichen au\xC3\x9F" "erhalb von ASCII, wo nichts umgewandelt wird (in Tags, "
         "Kommentaren, DOCTYPE, CDATA oder dem rohen Text von script, style, noscript, xmp, iframe, "
         "noembed, noframes oder plaintext); damit sie bei jedem Server richtig erscheinen, sollte "
         "die Seite ihre Kodierung angeben: <meta charset=\"" +
         (kodierung == Kodierung::Utf8 ? "utf-8" : "windows-1252") + "\">.";
}

}  // namespace umlautix::cli
