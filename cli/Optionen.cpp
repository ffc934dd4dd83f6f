/*
 * Turns the command line into Optionen with getopt_long and supplies the help and version text.
 * Auswerten sets getopt to stay silent and writes its own German messages instead. It first runs
 * the option loop, which records settings in the Einstellungen. It then collects the remaining
 * arguments as paths and checks which options may be combined. The first problem it finds ends the
 * parse, and its text is left in fehler. Fehlgriff tells a refused option's kind from getopt's
 * optopt and the word that was written.
 */
#include "Optionen.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace umlautix::cli {

// The program name as shown in the help text, its examples and the version line.
const char* const kProgramm = "umlautix-umwandeln";

namespace {

// Values from 256 on can never equal a short option's character, so these options exist in their
// long form only: kAlsText is 256, kSeite 257 and kVersion 258.
enum : int { kAlsText = 256, kSeite, kVersion };

// getopt_long needs the all-zero entry at the end. Fehlgriff also walks this table to find
// prefixes and shared values.
const option kLang[] = {
    {"ohne-klammern", no_argument, nullptr, 'o'},
    {"mit-klammern", no_argument, nullptr, 'm'},
    {"rueckwaerts", no_argument, nullptr, 'r'},
    {"alle", no_argument, nullptr, 'a'},
    {"vor-ort", no_argument, nullptr, 'i'},
    {"schonend", no_argument, nullptr, 's'},
    {"pruefen", no_argument, nullptr, 'p'},
    {"kodierung", required_argument, nullptr, 'k'},
    {"null", no_argument, nullptr, '0'},
    {"seite", no_argument, nullptr, kSeite},
    {"als-text", no_argument, nullptr, kAlsText},
    // The old name, from when -m and -r refused pages without it.
    {"html", no_argument, nullptr, kAlsText},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Only the first two characters are compared, so an argument shorter than two characters simply
// does not match.
bool Lang(const char* argument) { return std::string_view(argument).substr(0, 2) == "--"; }

// The name of a long option as it was written, without "=value".
std::string NameVon(const char* argument) {
  // If there is no "=", find returns npos and the whole argument is kept: "--kodierung=x" gives
  // "--kodierung", and "--seite" stays "--seite".
  const std::string_view a = argument;
  return std::string(a.substr(0, a.find('=')));
}

// What is wrong with the option that getopt refused: an unknown short
// option, a long one that is unknown or ambiguous, or a value given to one
// that takes none. Which one it was is told by optopt: the value of an
// option that exists, 0 for a long one it could not tell, else the letter.
std::string Fehlgriff(const char* argument) {
  // The long name as written, without "--" or a value. It is empty for a short option, so the
  // value check below never applies to one.
  const std::string geschrieben = Lang(argument) ? NameVon(argument).substr(2) : std::string();
  // Two names may share a value (--html and --als-text): the one written
  // is the one to name.
  for (const option& o : kLang)
    if (o.name != nullptr && ::optopt != 0 && o.val == ::optopt && Lang(argument) &&
        std::string_view(o.name).substr(0, geschrieben.size()) == geschrieben)
      return std::string("Option --") + o.name + " nimmt keinen Wert an (\xC2\xBB" + argument + "\xC2\xAB)";
  // What remains with a nonzero optopt is an unknown short option. A printable ASCII letter is
  // quoted as it is; any other byte is shown in hex, so a control byte or a byte from 0x80 on does
  // not reach the terminal raw.
  if (::optopt != 0) {
    const unsigned char z = static_cast<unsigned char>(::optopt);
    if (z > ' ' && z < 0x7F) return std::string("ung\xC3\xBCltige Option -- '") + static_cast<char>(z) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", z);
    return std::string("ung\xC3\xBCltige Option -- Byte ") + hex;
  }
  // optopt is 0 here, so getopt could not tell the long name apart. Every long name that begins
  // with what was written is collected.
  const std::string& name = geschrieben;
  std::string moeglich;
  for (const option& o : kLang)
    if (o.name != nullptr && std::string_view(o.name).substr(0, name.size()) == name)
      moeglich += (moeglich.empty() ? "--" : ", --") + std::string(o.name);
  // A comma means at least two names matched. For example, "--h" matches "html" and "help", which
  // have different values, and the message lists "--html, --help". With no comma the name is
  // reported as unknown, in the form it was written.
  if (moeglich.find(',') != std::string::npos)
    return "Option \xC2\xBB--" + name + "\xC2\xAB ist mehrdeutig: " + moeglich;
  return std::string("unbekannte Option \xC2\xBB") + NameVon(argument) + "\xC2\xAB";
}

}  // namespace

// The help text is built at each call because kProgramm is spliced in twice, in the two example
// lines at the end.
std::string Hilfetext() {
  // Literals such as "zur\xC3\xBC" "ck" are split because a hex escape takes every hex digit that
  // follows it; written in one piece, the "c" would become part of the escape.
  return std::string("Aufruf: ") + kProgramm + " [OPTION]... [PFAD]...\n" +
         "Wandelt & \xC3\xA4 \xC3\x84 \xC3\xB6 \xC3\x96 \xC3\xBC \xC3\x9C \xC3\x9F (auf Wunsch auch \" < >) in HTML-Zeichenreferenzen um,\n"
         "oder die Referenzen zur\xC3\xBC" "ck in Zeichen.\n"
         "\n"
         "Ohne PFAD, und f\xC3\xBCr den PFAD -, wird die Standardeingabe auf die Standardausgabe\n"
         "umgewandelt. Dateien werden nacheinander auf die Standardausgabe geschrieben,\n"
         "mit -i an Ort und Stelle umgeschrieben. Ein Ordner wird mit allen Unterordnern\n"
         "durchsucht und liefert seine gew\xC3\xB6hnlichen Dateien auf .txt, .htm, .html und\n"
         ".shtml (gro\xC3\x9F oder klein). Symbolische Verkn\xC3\xBCpfungen darin (auf Dateien wie auf\n"
         "Ordner), Pipes, Sockets und Ger\xC3\xA4te bleiben, wie sie sind, und werden mit einem\n"
         "Hinweis genannt; alles darunter geschieht \xC3\xBC" "ber die durchsuchten Ordner, nie\n"
         "\xC3\xBC" "ber einen neu aufgel\xC3\xB6sten Pfad. Eine genannte Verkn\xC3\xBC" "pfung wird verfolgt.\n"
         "\n"
         "  -o, --ohne-klammern  & \xC3\xA4 \xC3\x84 \xC3\xB6 \xC3\x96 \xC3\xBC \xC3\x9C \xC3\x9F in Referenzen umwandeln (Vorgabe)\n"
         "  -m, --mit-klammern   ebenso, und dazu \" < >\n"
         "  -r, --rueckwaerts    Referenzen zur\xC3\xBC" "ck in Zeichen umwandeln\n"
         "  -a, --alle           jedes Zeichen au\xC3\x9F" "erhalb von ASCII umwandeln: in seinen\n"
         "                       Namen aus HTML 4.01 (&euro; &bdquo; &eacute;) oder seine\n"
         "                       Nummer (&#8239;); mit -r jede Referenz, die ein Browser\n"
         "                       kennt, soweit die Kodierung der Datei ihr Zeichen fasst\n"
         "  -i, --vor-ort        jede Datei an Ort und Stelle umschreiben (sicher: erst\n"
         "                       eine neue Datei, dann der Tausch; Rechte bleiben; wo\n"
         "                       die Datei durch ihren Namen beschrieben wird, erst\n"
         "                       eine Sicherung .umlautix-alt-INODE daneben oder in\n"
         "                       TMPDIR, und Signale warten, bis sie ganz ist)\n"
         "  -s, --schonend       ein &, das schon eine Zeichenreferenz beginnt (&name;\n"
         "                       oder &#...;), stehen lassen: ein zweiter Lauf \xC3\xA4ndert nichts\n"
         "  -p, --pruefen        nichts \xC3\xA4ndern; jede Datei nennen, die sich \xC3\xA4ndern w\xC3\xBCrde\n"
         "  -0, --null           mit -p jeden Namen mit einem NUL-Byte statt einem\n"
         "                       Zeilenumbruch beenden (f\xC3\xBCr xargs -0); nur mit -p\n"
         "  -k, --kodierung=KOD  auto, cp1252 oder utf-8 (Vorgabe: auto)\n"
         "      --seite          die Standardeingabe als HTML-Seite lesen\n"
         "      --als-text       auch HTML-Seiten als reinen Text umwandeln, wie der\n"
         "                       Editor es tut (--html ist ein anderer Name daf\xC3\xBCr)\n"
         "  -h, --help           diese Hilfe zeigen und beenden\n"
         "      --version        die Version zeigen und beenden\n"
         "\n"
         "HTML-Seiten (.htm, .html, .shtml, mit --seite die Standardeingabe) werden\n"
         "gelesen, wie ein Browser sie liest: Nur Text und Attributwerte \xC3\xA4ndern sich,\n"
         "und nur so, dass der Browser dasselbe zeigt. Tags, Kommentare, Skripte und\n"
         "Styles bleiben Byte f\xC3\xBCr Byte; ein &, das schon eine Zeichenreferenz beginnt,\n"
         "bleibt stehen (wie mit -s); \" < > werden nur im Text zu Referenzen; -r l\xC3\xA4sst\n"
         "&amp; &lt; &gt; stehen, und &quot; in Attributwerten in \"...\".\n"
         "\n"
         "Mit --alle wird ein Text reines ASCII und zeigt sich gleich, ob der Server\n"
         "Windows-1252, ISO-8859-1 oder UTF-8 ank\xC3\xBCndigt. Steuerzeichen U+0080 bis U+009F,\n"
         "f\xC3\xBCr die es keine Referenz gibt, und Bytes, die nicht zur Kodierung passen,\n"
         "bleiben, wie sie sind.\n"
         "Zur\xC3\xBC" "ck wird eine Datei aus reinem ASCII zu Windows-1252, wenn nicht -k utf-8\n"
         "oder ihre Angabe <meta charset=...> UTF-8 verlangt.\n"
         "Auf HTML-Seiten gilt auch hier: nur Text und Attributwerte; -r --alle schreibt\n"
         "kein Zeichen, das die Seite \xC3\xA4nderte. Stehen Zeichen au\xC3\x9F" "erhalb von ASCII, wo\n"
         "nichts umgewandelt wird (Tags, Kommentare, DOCTYPE, CDATA, der rohe Text von\n"
         "script, style, noscript und \xC3\xA4hnlichen), nennt ein Hinweis die Seite: Sie\n"
         "sollte dann ihre Kodierung angeben.\n"
         "\n"
         "Kodierung auto: eine Byte-Order-Mark entscheidet; sonst ist g\xC3\xBCltiges UTF-8 mit\n"
         "Mehrbyte-Zeichen UTF-8 und alles andere Windows-1252, und eine HTML-Datei aus\n"
         "reinem ASCII folgt ihrer Angabe <meta charset=...>. Die Ausgabe beh\xC3\xA4lt Kodierung\n"
         "und Byte-Order-Mark der Eingabe; was nicht umgewandelt wird, bleibt Byte f\xC3\xBCr Byte.\n"
         "Eine Byte-Order-Mark von UTF-16 oder UTF-32 wird abgelehnt, was -k auch sagt.\n"
         "Eine Datei wird ganz gepr\xC3\xBC" "ft, auch als Standardeingabe; eine Pipe l\xC3\xA4sst sich\n"
         "nicht zweimal lesen und wird nach ihren ersten 8 MiB beurteilt. Ist das reines\n"
         "ASCII, folgt die Standardeingabe ihrer Angabe <meta charset=...>. Eine Pipe, die\n"
         "als PFAD genannt ist, muss ihre Daten wie im Editor z\xC3\xBCgig liefern (2 s Pause,\n"
         "10 s insgesamt, umgewandelt h\xC3\xB6" "chstens 256 MiB) und gibt erst an ihrem Ende\n"
         "etwas aus, abgelehnt nichts; Ger\xC3\xA4te werden abgelehnt.\n"
         "\n"
         "-s erkennt Referenzen bis 40 Zeichen L\xC3\xA4nge (mit & und ;); ein & vor einer\n"
         "l\xC3\xA4ngeren wird zu &amp;. Mit -r --alle bleibt eine l\xC3\xA4ngere stehen.\n"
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

// The literals are joined by adjacency, so UMLAUTIX_VERSION has to expand to a string literal at
// compile time.
std::string Versionstext() {
  return std::string(kProgramm) + " (Umlautix) " UMLAUTIX_VERSION "\n";
}

// Problems are returned in fehler rather than thrown. -h and --version return at once, so paths
// and later options after them are not looked at.
Optionen Auswerten(int argc, char* argv[]) {
  Optionen o;
  // The conversion settings are written straight into the result through this reference.
  StromEinstellung& strom = o.einstellung.strom;
  // These three are kept outside the result until the combination checks below have passed. Only
  // then are schonend and the Ziel stored.
  bool vorOrt = false, pruefen = false, schonend = false;
  // Stores the message and returns a copy of the result as it stands. "return falsch(...)"
  // therefore ends the whole parse.
  auto falsch = [&](std::string text) {
    o.fehler = text;
    return o;
  };

  ::opterr = 0;  // the messages below are German
  ::optind = 1;
  // optind was reset to 1 just above, so each call parses argv from its start again. Without the
  // reset, a second call would see no options.
  for (;;) {
    // The leading ":" makes getopt return ':' instead of '?' for a missing value, which lets case
    // ':' word its own message. Only "k" takes a value.
    const int c = ::getopt_long(argc, argv, ":omraispk:h0", kLang, nullptr);
    if (c == -1) break;
    switch (c) {
      // -o, -m and -r overwrite one another, so the last one given decides.
      case 'o': strom.liste = Liste::OhneKlammer; break;
      case 'm': strom.liste = Liste::MitKlammer; break;
      case 'r': strom.liste = Liste::Rueck; break;
      case 'a': strom.alle = true; break;
      case 'i': vorOrt = true; break;
      case 's': schonend = true; break;
      case 'p': pruefen = true; break;
      case '0': o.einstellung.null = true; break;
      case kSeite: o.einstellung.seite = true; break;
      case kAlsText: o.einstellung.alsText = true; break;
      // Help wins over anything that follows it, even an error further on.
      case 'h': o.hilfe = true; return o;
      case kVersion: o.version = true; return o;
      case 'k': {
        // The value is compared in ASCII lower case: "UTF8", "Utf-8" and "utf-8" are the same. An
        // error quotes the value as it was written.
        const std::string wert = ::optarg;
        std::string klein = wert;
        std::transform(klein.begin(), klein.end(), klein.begin(), [](char z) {
          return z >= 'A' && z <= 'Z' ? static_cast<char>(z - 'A' + 'a') : z;
        });
        // "auto" empties the optional, which leaves the choice of encoding to detection.
        if (klein == "auto")
          strom.kodierung.reset();
        else if (klein == "cp1252" || klein == "windows-1252")
          strom.kodierung = Kodierung::Cp1252;
        else if (klein == "utf-8" || klein == "utf8")
          strom.kodierung = Kodierung::Utf8;
        else
          return falsch("ung\xC3\xBCltige Kodierung \xC2\xBB" + wert + "\xC2\xAB (auto, cp1252 oder utf-8)");
        break;
      }
      // argv[optind - 1] is the word that lacked its value. A long option is named as it was
      // written. A short one is named by optopt, so "-ok" at the end of the line reports "-k".
      case ':':
        return falsch("Option " + (Lang(argv[::optind - 1]) ? NameVon(argv[::optind - 1])
                                                             : std::string("-") + static_cast<char>(::optopt)) +
                      " braucht einen Wert");
      // Every other refusal ('?') is worded by Fehlgriff from the same word.
      default:
        return falsch(Fehlgriff(argv[::optind - 1]));
    }
  }
  // Everything from optind on is a path, and "-" among them stands for standard input. If none is
  // given, standard input is read.
  o.pfade.assign(argv + ::optind, argv + argc);

  // The checks run in a fixed order after the loop, so options given in any order lead to the same
  // message.
  if (vorOrt && pruefen) return falsch("-i und -p schlie\xC3\x9F" "en einander aus");
  if (o.einstellung.null && !pruefen) return falsch("-0 gilt nur mit -p");
  if (schonend && strom.liste == Liste::Rueck)
    return falsch("-s gilt nur f\xC3\xBCr die Umwandlung in Referenzen, nicht mit -r");
  if (o.einstellung.seite && o.einstellung.alsText)
    return falsch("--seite und --als-text schlie\xC3\x9F" "en einander aus");
  // An empty path list also means standard input, which cannot be rewritten in place, so it is
  // refused just like an explicit "-".
  if (vorOrt && (o.pfade.empty() || std::count(o.pfade.begin(), o.pfade.end(), "-") != 0))
    return falsch("-i braucht Dateien oder Ordner, nicht die Standardeingabe");
  strom.schonend = schonend;
  // -i and -p cannot both reach this line; with neither given, the output goes to standard output.
  o.einstellung.ziel = vorOrt ? Ziel::VorOrt : pruefen ? Ziel::Pruefen : Ziel::Ausgabe;
  return o;
}

}  // namespace umlautix::cli
