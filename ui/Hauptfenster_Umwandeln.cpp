#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "Hinweisfenster2.h"
#include "Html.h"
#include "Umwandlung.h"
#include "Wartecursor.h"

namespace umlautix {
namespace {

bool HtmlDokument() {
  return IstHtmlDokument(Programmfenster->DialogOeffnen.FileName.toStdString());
}

// Nothing records which command asked: the window shown decides the list,
// and the selection, frozen while the main window is disabled, the text.
void Warnen(TForm& fenster, TLabel& warntext) {
  warntext.SetText(
      QString::fromStdString(Warnmeldung(Programmfenster->DialogOeffnen.FileName.toStdString())));
  BlockierendesFensterOeffnen(fenster);
}

void GanzenTextUmwandeln(TMemo& feld, const Folge& liste) {
  const Wartecursor warten;
  feld.ErsetzeGanzenText(Umwandeln(feld.GanzerText(), liste));
}

void SelektionUmwandeln(TMemo& feld, const Folge& liste) {
  const Wartecursor warten;
  feld.ErsetzeSelektion(Umwandeln(feld.SelektierterText(), liste));
}

}  // namespace

void TProgrammfenster::HinMitKlammerClick(QObject*) {
  // Selected before the test: "&Ja" converts the selection, which must then
  // be the whole text.
  TextFeld->AllesMarkieren();
  if (HtmlDokument()) {
    Warnen(*Hinweis, *Hinweis->Warntext);
    return;
  }
  GanzenTextUmwandeln(*TextFeld, HinMitKlammerFolge);
}

void TProgrammfenster::HinOhneKlammerClick(QObject*) {
  GanzenTextUmwandeln(*TextFeld, HinOhneKlammerFolge);
}

void TProgrammfenster::HinSelektMitClick(QObject*) {
  if (HtmlDokument()) {
    Warnen(*Hinweis, *Hinweis->Warntext);
    return;
  }
  SelektionUmwandeln(*TextFeld, HinMitKlammerFolge);
}

void TProgrammfenster::HinSelektOhneClick(QObject*) {
  SelektionUmwandeln(*TextFeld, HinOhneKlammerFolge);
}

void TProgrammfenster::RueckClick(QObject*) {
  if (HtmlDokument()) {
    TextFeld->AllesMarkieren();
    Warnen(*Hinweis2, *Hinweis2->Warntext2);
    return;
  }
  GanzenTextUmwandeln(*TextFeld, RueckFolge);
}

void TProgrammfenster::RueckSelektClick(QObject*) {
  if (HtmlDokument()) {
    Warnen(*Hinweis2, *Hinweis2->Warntext2);
    return;
  }
  SelektionUmwandeln(*TextFeld, RueckFolge);
}

}  // namespace umlautix
