#include "Optionen.h"

#include <getopt.h>

#include <algorithm>

namespace umlautix::cli {

const char* const kProgramm = "umlautix-umwandeln";

namespace {

enum : int { kHtml = 256, kVersion };

const option kLang[] = {
    {"ohne-klammern", no_argument, nullptr, 'o'},
    {"mit-klammern", no_argument, nullptr, 'm'},
    {"rueckwaerts", no_argument, nullptr, 'r'},
    {"alle", no_argument, nullptr, 'a'},
    {"vor-ort", no_argument, nullptr, 'i'},
    {"schonend", no_argument, nullptr, 's'},
    {"pruefen", no_argument, nullptr, 'p'},
    {"kodierung", required_argument, nullptr, 'k'},
    {"html", no_argument, nullptr, kHtml},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

std::string Hilfetext() {
  return std::string("Aufruf: ") + kProgramm + " [OPTION]... [PFAD]...\n" +
         "Wandelt & \xC3\xA4 \xC3\x84 \xC3\xB6 \xC3\x96 \xC3\xBC \xC3\x9C \xC3\x9F (auf Wunsch auch \" < >) in HTML-Zeichenreferenzen um,\n"
         "oder die Referenzen zur\xC3\xBC" "ck in Zeichen.\n"
         "\n"
         "Ohne PFAD, und f\xC3\xBCr den PFAD -, wird die Standardeingabe auf die Standardausgabe\n"
         "umgewandelt. Dateien werden nacheinander auf die Standardausgabe geschrieben,\n"
         "mit -i an Ort und Stelle umgeschrieben. Ein Ordner wird mit allen Unterordnern\n"
         "durchsucht und liefert seine Dateien auf .txt, .htm und .html (gro\xC3\x9F oder klein);\n"
         "Verkn\xC3\xBCpfungen auf Ordner werden dabei nicht verfolgt.\n"
         "\n"
         "  -o, --ohne-klammern  & \xC3\xA4 \xC3\x84 \xC3\xB6 \xC3\x96 \xC3\xBC \xC3\x9C \xC3\x9F in Referenzen umwandeln (Vorgabe)\n"
         "  -m, --mit-klammern   ebenso, und dazu \" < >\n"
         "  -r, --rueckwaerts    Referenzen zur\xC3\xBC" "ck in Zeichen umwandeln\n"
         "  -a, --alle           jedes Zeichen au\xC3\x9F" "erhalb von ASCII umwandeln: in seinen\n"
         "                       Namen aus HTML 4.01 (&euro; &bdquo; &eacute;) oder seine\n"
         "                       Nummer (&#8239;); mit -r jede Referenz, die ein Browser\n"
         "                       kennt, soweit die Kodierung der Datei ihr Zeichen fasst\n"
         "  -i, --vor-ort        jede Datei an Ort und Stelle umschreiben (sicher: erst\n"
         "                       eine neue Datei, dann der Tausch; Rechte bleiben)\n"
         "  -s, --schonend       ein &, das schon eine Zeichenreferenz beginnt (&name;\n"
         "                       oder &#...;), stehen lassen: ein zweiter Lauf \xC3\xA4ndert nichts\n"
         "  -p, --pruefen        nichts \xC3\xA4ndern; jede Datei nennen, die sich \xC3\xA4ndern w\xC3\xBCrde\n"
         "  -k, --kodierung=KOD  auto, cp1252 oder utf-8 (Vorgabe: auto)\n"
         "      --html           -m und -r auch auf .htm- und .html-Dateien anwenden\n"
         "  -h, --help           diese Hilfe zeigen und beenden\n"
         "      --version        die Version zeigen und beenden\n"
         "\n"
         "Mit -m und -r gingen in HTML-Dateien s\xC3\xA4mtliche Tags verloren; ohne --html\n"
         "bleiben solche Dateien daher unver\xC3\xA4ndert, und die \xC3\xBC" "brigen werden umgewandelt.\n"
         "\n"
         "Mit --alle wird ein Text reines ASCII und zeigt sich gleich, ob der Server\n"
         "Windows-1252, ISO-8859-1 oder UTF-8 ank\xC3\xBCndigt. Steuerzeichen U+0080 bis U+009F,\n"
         "f\xC3\xBCr die es keine Referenz gibt, und Bytes, die nicht zur Kodierung passen,\n"
         "bleiben, wie sie sind.\n"
         "Zur\xC3\xBC" "ck wird eine Datei aus reinem ASCII zu Windows-1252, wenn nicht -k utf-8\n"
         "oder ihre Angabe <meta charset=...> UTF-8 verlangt.\n"
         "\n"
         "Kodierung auto: eine Byte-Order-Mark entscheidet; sonst ist g\xC3\xBCltiges UTF-8 mit\n"
         "Mehrbyte-Zeichen UTF-8 und alles andere Windows-1252, und eine HTML-Datei aus\n"
         "reinem ASCII folgt ihrer Angabe <meta charset=...>. Die Ausgabe beh\xC3\xA4lt Kodierung\n"
         "und Byte-Order-Mark der Eingabe; was nicht umgewandelt wird, bleibt Byte f\xC3\xBCr Byte.\n"
         "\n"
         "Beenden mit 0, wenn alles umgewandelt ist; mit 1, wenn -p eine Datei gefunden\n"
         "hat, die sich \xC3\xA4ndern w\xC3\xBCrde; mit 2, wenn ein Pfad fehlgeschlagen ist oder der\n"
         "Aufruf falsch war.\n"
         "\n"
         "Beispiel: vor dem Ver\xC3\xB6" "ffentlichen pr\xC3\xBC" "fen, dass kein rohes Zeichen \xC3\xBC" "brig ist:\n"
         "  " + kProgramm + " -p -s seiten/\n"
         "Beispiel: die Seiten ziehen auf einen Server um, der UTF-8 ank\xC3\xBCndigt:\n"
         "  " + kProgramm + " -i -s -a seiten/\n";
}

std::string Versionstext() {
  return std::string(kProgramm) + " (Umlautix) " UMLAUTIX_VERSION "\n";
}

Optionen Auswerten(int argc, char* argv[]) {
  Optionen o;
  StromEinstellung& strom = o.einstellung.strom;
  bool vorOrt = false, pruefen = false, schonend = false;
  auto falsch = [&](std::string text) {
    o.fehler = text;
    return o;
  };

  ::opterr = 0;  // the messages below are German
  ::optind = 1;
  for (;;) {
    const int vorher = ::optind;
    const int c = ::getopt_long(argc, argv, ":omraispk:h", kLang, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'o': strom.liste = Liste::OhneKlammer; break;
      case 'm': strom.liste = Liste::MitKlammer; break;
      case 'r': strom.liste = Liste::Rueck; break;
      case 'a': strom.alle = true; break;
      case 'i': vorOrt = true; break;
      case 's': schonend = true; break;
      case 'p': pruefen = true; break;
      case kHtml: o.einstellung.html = true; break;
      case 'h': o.hilfe = true; return o;
      case kVersion: o.version = true; return o;
      case 'k': {
        const std::string wert = ::optarg;
        if (wert == "auto")
          strom.kodierung.reset();
        else if (wert == "cp1252" || wert == "windows-1252")
          strom.kodierung = Kodierung::Cp1252;
        else if (wert == "utf-8" || wert == "utf8")
          strom.kodierung = Kodierung::Utf8;
        else
          return falsch("ung\xC3\xBCltige Kodierung \xC2\xBB" + wert + "\xC2\xAB (auto, cp1252 oder utf-8)");
        break;
      }
      case ':':
        return falsch(std::string("Option ") + argv[vorher] + " braucht einen Wert");
      default:
        if (::optopt != 0) return falsch(std::string("ung\xC3\xBCltige Option -- '") + static_cast<char>(::optopt) + "'");
        return falsch(std::string("unbekannte Option \xC2\xBB") + argv[vorher] + "\xC2\xAB");
    }
  }
  o.pfade.assign(argv + ::optind, argv + argc);

  if (vorOrt && pruefen) return falsch("-i und -p schlie\xC3\x9F" "en einander aus");
  if (schonend && strom.liste == Liste::Rueck)
    return falsch("-s gilt nur f\xC3\xBCr die Umwandlung in Referenzen, nicht mit -r");
  if (vorOrt && (o.pfade.empty() || std::count(o.pfade.begin(), o.pfade.end(), "-") != 0))
    return falsch("-i braucht Dateien oder Ordner, nicht die Standardeingabe");
  strom.schonend = schonend;
  o.einstellung.ziel = vorOrt ? Ziel::VorOrt : pruefen ? Ziel::Pruefen : Ziel::Ausgabe;
  return o;
}

}  // namespace umlautix::cli
