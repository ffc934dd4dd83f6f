#include "Hauptfenster.h"
#include "Interaktion.h"
#include "Speicherfenster.h"
#include "Speicherfenster2.h"

namespace umlautix {
namespace {

const QString kFrage = QStringLiteral("Möchten Sie die Änderungen speichern?");

// The program keeps no record of changes: a document without a file and
// without text is the only one with nothing to lose.
bool NichtsZuVerlieren(const TProgrammfenster& fenster) {
  return fenster.DialogOeffnen.FileName.isEmpty() && fenster.TextFeld->TextLaenge() == 0;
}

// Runs the save dialog and saves to the chosen file when it is confirmed.
void MitDialogSpeichern(TProgrammfenster& fenster) {
  if (fenster.DialogSchliessen.Execute())
    fenster.TextFeld->Speichern(fenster.DialogSchliessen.FileName);
}

}  // namespace

void TProgrammfenster::NeuClick(QObject*) {
  if (NichtsZuVerlieren(*this)) return;
  BlockierendesFensterOeffnen(*FormSpeichern2);
}

void TProgrammfenster::OeffnenClick(QObject*) {
  if (!NichtsZuVerlieren(*this) && Dialoge().Bestaetigung(kFrage)) {
    // The open file name first; otherwise the dialog, even where a save
    // file name is known.
    if (!DialogOeffnen.FileName.isEmpty()) TextFeld->Speichern(DialogOeffnen.FileName);
    else MitDialogSpeichern(*this);
  }
  const QString bisher = DialogOeffnen.FileName;
  if (!DialogOeffnen.Execute()) return;
  // The name is the file's only once it has loaded: a name left at a file
  // that failed to load would let the next save write this text into it.
  const QString gewaehlt = DialogOeffnen.FileName;
  DialogOeffnen.FileName = bisher;
  if (!TextFeld->Laden(gewaehlt)) return;  // cancelled: nothing has changed
  DialogOeffnen.FileName = gewaehlt;
}

void TProgrammfenster::SpeichernClick(QObject*) {
  if (!DialogOeffnen.FileName.isEmpty()) TextFeld->Speichern(DialogOeffnen.FileName);
  else if (!DialogSchliessen.FileName.isEmpty()) TextFeld->Speichern(DialogSchliessen.FileName);
  else SpeichernUnter->Click();
}

void TProgrammfenster::SpeichernUnterClick(QObject*) {
  MitDialogSpeichern(*this);
  // Also after a cancelled dialog: the document then belongs to the last
  // confirmed save file name, or to none.
  DialogOeffnen.FileName = DialogSchliessen.FileName;
}

void TProgrammfenster::BeendenClick(QObject*) {
  if (NichtsZuVerlieren(*this)) Close();
  else BlockierendesFensterOeffnen(*FormSpeichern);
}

void TProgrammfenster::FormCloseQuery(QObject*, bool& CanClose) {
  if (Dialoge().Bestaetigung(kFrage)) {
    if (!DialogOeffnen.FileName.isEmpty()) TextFeld->Speichern(DialogOeffnen.FileName);
    else if (!DialogSchliessen.FileName.isEmpty()) TextFeld->Speichern(DialogSchliessen.FileName);
    else MitDialogSpeichern(*this);
  }
  CanClose = true;
}

void TProgrammfenster::DialogSchliessenTypeChange(QObject*) {
  switch (DialogSchliessen.FilterIndex) {
    case 1: DialogSchliessen.DefaultExt = QStringLiteral("*.txt"); break;
    case 2: DialogSchliessen.DefaultExt = QStringLiteral("*.html"); break;
    case 3: DialogSchliessen.DefaultExt = QStringLiteral("*.*"); break;
    default: break;
  }
}

}  // namespace umlautix
