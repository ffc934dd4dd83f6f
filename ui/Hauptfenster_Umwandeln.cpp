/*
 * Runs the six conversion commands. Each converts either the whole text or the selection with one
 * of three lists. When an HTML file is open, four of them open the matching warning window instead
 * of converting.
 */
#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "Umwandlung.h"

namespace umlautix {

void TProgrammfenster::HinMitKlammerClick(QObject*) {
  // Selected before the test: "&Ja" converts the selection, which must then
  // be the whole text.
  TextFeld->AllesMarkieren();
  if (Dokument.IstHtml()) {
    Hinweis->Warnen();
    return;
  }
  Dokument.GanzenTextUmwandeln(HinMitKlammerFolge);
}

// Converts with no HTML check and no warning.
void TProgrammfenster::HinOhneKlammerClick(QObject*) {
  Dokument.GanzenTextUmwandeln(HinOhneKlammerFolge);
}

void TProgrammfenster::HinSelektMitClick(QObject*) {
  if (Dokument.IstHtml()) {
    Hinweis->Warnen();
    return;
  }
  Dokument.SelektionUmwandeln(HinMitKlammerFolge);
}

void TProgrammfenster::HinSelektOhneClick(QObject*) {
  Dokument.SelektionUmwandeln(HinOhneKlammerFolge);
}

void TProgrammfenster::RueckClick(QObject*) {
  if (Dokument.IstHtml()) {
    // Selected only on this path, before the warning, so that its '&Ja' converts the whole text.
    TextFeld->AllesMarkieren();
    Hinweis2->Warnen();
    return;
  }
  Dokument.GanzenTextUmwandeln(RueckFolge);
}

void TProgrammfenster::RueckSelektClick(QObject*) {
  if (Dokument.IstHtml()) {
    Hinweis2->Warnen();
    return;
  }
  Dokument.SelektionUmwandeln(RueckFolge);
}

}  // namespace umlautix
