/*
 * Builds the German messages and hints that the filter reports about files. Dateimeldung takes the
 * text that Meldung picks for the error's kind and adds where the file's old content lies when a
 * backup exists. Benannt names the file, or names standard input for "-", and MitPunkt closes
 * sentences that end in a system reason.
 */
#include "Meldungen.h"

#include <cerrno>

namespace umlautix::cli {

// Adds a period only when the last byte is above '.': "kein Platz" becomes "kein Platz.", while a
// text ending in '.', ',' or ')' stays as it is. An empty text stays empty, and a UTF-8 ending,
// with bytes above 0x80, gets a period.
std::string MitPunkt(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string Benannt(const std::string& pfad) {
  return pfad == "-" ? std::string("Standardeingabe") : "Datei \"" + pfad + "\"";
}

std::string LinkHinweis(const std::string& pfad) {
  return "\"" + pfad + "\" ist eine symbolische Verkn\xC3\xBCpfung; sie wird nicht verfolgt und bleibt, wie sie ist.";
}

std::string ZwischendateiHinweis(const std::string& pfad) {
  return "\"" + pfad + "\" ist von einem abgebrochenen Speichern \xC3\xBC" "brig und h\xC3\xA4lt die neue Fassung "
         "einer Datei dieses Ordners, deren alte noch an ihrem Platz steht; sie bleibt, wie sie ist.";
}

std::string KeineDateiHinweis(const std::string& pfad) {
  return "\"" + pfad + "\" ist keine gew\xC3\xB6hnliche Datei und bleibt, wie sie ist.";
}

namespace {

// Where the old content of a file written through its name lies.
std::string SicherungVon(const TextdateiFehler& fehler, const std::string& pfad) {
  // A backup beside the file is named by itself, so the directory part of `pfad` goes in front of
  // it. For "a/b.html" that prefix is "a/"; a path with no '/' gets no prefix.
  if (!fehler.SicherungDaneben()) return "\"" + fehler.Sicherung() + "\"";
  const auto schraegstrich = pfad.rfind('/');
  return "\"" + (schraegstrich == std::string::npos ? std::string() : pfad.substr(0, schraegstrich + 1)) +
         fehler.Sicherung() + "\"";
}

// Declared ahead because Dateimeldung, defined before it, calls it.
std::string Meldung(const TextdateiFehler& fehler, const std::string& pfad);

}  // namespace

std::string Dateimeldung(const TextdateiFehler& fehler, const std::string& pfad) {
  const std::string text = Meldung(fehler, pfad);
  // An error of kind Sicherung already names the backup in its own text, so the location is not
  // added a second time.
  if (fehler.Sicherung().empty() || fehler.art() == TextdateiFehler::Art::Sicherung) return text;
  return text + " Ihr alter Inhalt liegt in " + SicherungVon(fehler, pfad) + ".";
}

namespace {

std::string Meldung(const TextdateiFehler& fehler, const std::string& pfad) {
  const std::string grund = Systemgrund(fehler.Fehlernummer());
  const std::string name = Benannt(pfad);
  // Standard input cannot be opened, only read, so "-" gets the wording about reading.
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
      // With a backup, the file has already been rewritten and its old content lies in the backup,
      // which Dateimeldung names; without one, the file was left alone.
      if (!fehler.Sicherung().empty())
        return name + " wurde w\xC3\xA4hrend der Umwandlung von anderer Seite ver\xC3\xA4ndert.";
      return name + " wurde w\xC3\xA4hrend der Umwandlung ver\xC3\xA4ndert und bleibt, wie sie ist.";
    case TextdateiFehler::Art::Sicherung:
      return name + " bleibt, wie sie ist: Von einem abgebrochenen Lauf liegt noch ihre Sicherung " +
             SicherungVon(fehler, pfad) + " mit dem alten Inhalt vor.";
    case TextdateiFehler::Art::Kapazitaet:
      return oeffnen("Umgewandelt liefert sie mehr als die 256 MiB, die eine Pipe h\xC3\xB6" "chstens liefern darf");
    // A write error falls through to the message after the switch.
    case TextdateiFehler::Art::Schreiben:
      break;
  }
  // The editor names no file here, having only one; a filter must.
  return MitPunkt(name + ": Stream-Schreibfehler. " + grund);
}

}  // namespace

// The suggested meta names the encoding that the filter converted in: utf-8 for Kodierung::Utf8,
// windows-1252 for any other.
std::string WortlautHinweis(const std::string& pfad, Kodierung kodierung) {
  return Benannt(pfad) +
         " enth\xC3\xA4lt Zeichen au\xC3\x9F" "erhalb von ASCII, wo nichts umgewandelt wird (in Tags, "
         "Kommentaren, DOCTYPE, CDATA oder dem rohen Text von script, style, noscript, xmp, iframe, "
         "noembed, noframes oder plaintext); damit sie bei jedem Server richtig erscheinen, sollte "
         "die Seite ihre Kodierung angeben: <meta charset=\"" +
         (kodierung == Kodierung::Utf8 ? "utf-8" : "windows-1252") + "\">.";
}

}  // namespace umlautix::cli
