/*
 * Handles the main window's file commands and close request. Dokument decides whether there are
 * changes to lose, and the user is asked before they are saved or dropped.
 */
#include "Hauptfenster.h"
#include "Interaktion.h"
#include "Speicherfenster.h"

namespace umlautix {
namespace {

// True when the user agrees to save the changes.
bool SpeichernErwuenscht() {
  return AktuelleInteraktion().Bestaetigung(
      QStringLiteral("Möchten Sie die Änderungen speichern?"));
}

}  // namespace

void TProgrammfenster::NeuClick(QObject*) {
  if (Dokument.NichtsZuVerlieren()) return;
  BlockierendesFensterOeffnen(*FormSpeichern2);
}

void TProgrammfenster::OeffnenClick(QObject*) {
  // The open file name first; otherwise the dialog, even where a save file
  // name is known.
  if (!Dokument.NichtsZuVerlieren() && SpeichernErwuenscht() && !Dokument.InOffeneDateiSpeichern())
    Dokument.MitDialogSpeichern();
  // Opens a file in every case, even when saving was declined or failed.
  Dokument.Oeffnen();
}

void TProgrammfenster::SpeichernClick(QObject*) {
  // When InBekannteDateiSpeichern returns false, the 'Speichern unter' entry is clicked instead.
  if (!Dokument.InBekannteDateiSpeichern()) SpeichernUnter->Click();
}

void TProgrammfenster::SpeichernUnterClick(QObject*) { Dokument.SpeichernUnter(); }

void TProgrammfenster::BeendenClick(QObject*) {
  if (Dokument.NichtsZuVerlieren()) Close();
  else BlockierendesFensterOeffnen(*FormSpeichern);
}

void TProgrammfenster::FormCloseQuery(QObject*, bool& CanClose) {
  // Asks on every close. A no, or a successful save to the known file, skips the dialog; closing
  // is allowed whatever happened.
  if (SpeichernErwuenscht() && !Dokument.InBekannteDateiSpeichern()) Dokument.MitDialogSpeichern();
  CanClose = true;
}

void TProgrammfenster::DialogSchliessenTypeChange(QObject*) {
  // FilterIndex follows the filter order: 1 is text, 2 is HTML and 3 is all files. Any other value
  // leaves DefaultExt unchanged.
  switch (DialogSchliessen.FilterIndex) {
    case 1: DialogSchliessen.DefaultExt = QStringLiteral("*.txt"); break;
    case 2: DialogSchliessen.DefaultExt = QStringLiteral("*.html"); break;
    case 3: DialogSchliessen.DefaultExt = QStringLiteral("*.*"); break;
    default: break;
  }
}

}  // namespace umlautix
