/*
 * Runs the main window's edit, print, alignment, font and line-count commands, mostly by passing
 * them straight to the memo. Printing and line counting show a wait cursor while they work. The
 * font command copies the memo's font, colour and script into the font dialog and writes them back
 * when the dialog is confirmed.
 */
#include <QPrinter>

#include "Hauptfenster.h"
#include "Zeilendrucker.h"
#include "Wartecursor.h"
#include "Zeilenzaehler.h"

namespace umlautix {

// Shows lines and characters in the line-count window with \r between them, for example '3
// Zeilen\r42 Zeichen'.
void TProgrammfenster::ZeilenzaehlerClick(QObject*) {
  int zeilen = 0;
  {
    const Wartecursor warten;
    if (!TextFeld->ZeilenZaehlen(zeilen)) return;  // cancelled: no window
  }
  const qsizetype zeichen = TextFeld->TextLaenge();
  ZeilenFenster->ZeilenZaehlerLabel->SetText(QString::number(zeilen) +
                                             QStringLiteral(" Zeilen\r") +
                                             QString::number(zeichen) +
                                             QStringLiteral(" Zeichen"));
  BlockierendesFensterOeffnen(*ZeilenFenster);
}

void TProgrammfenster::KopierenClick(QObject*) { TextFeld->Kopieren(); }
void TProgrammfenster::AusschneidenClick(QObject*) { TextFeld->Ausschneiden(); }
void TProgrammfenster::EinfuegenClick(QObject*) { TextFeld->Einfuegen(); }
void TProgrammfenster::LoeschenClick(QObject*) { TextFeld->SelektionLoeschen(); }
void TProgrammfenster::MarkierenClick(QObject*) { TextFeld->AllesMarkieren(); }

// Returns at once if the print dialog is cancelled. Otherwise it prints the memo line by line in
// the memo's font and colour, keeping the wait cursor until printing ends.
void TProgrammfenster::DruckenClick(QObject*) {
  if (!DialogDrucken.Execute()) return;
  const Wartecursor warten;
  TZeilendrucker drucker(DialogDrucken.Drucker());
  // The printer is opened before the font is set and closed after the last line.
  drucker.Oeffnen();
  drucker.SetSchrift(TextFeld->font(), TextFeld->Schriftfarbe());
  const int zeilen = TextFeld->ZeilenAnzahl();
  for (int i = 0; i < zeilen; ++i) drucker.SchreibeZeile(TextFeld->EineZeile(i));
  drucker.Schliessen();
}

void TProgrammfenster::LinksbuendigClick(QObject*) { TextFeld->SetAusrichtung(Qt::AlignLeft); }
void TProgrammfenster::RechtsbuendigClick(QObject*) { TextFeld->SetAusrichtung(Qt::AlignRight); }
void TProgrammfenster::ZentriertClick(QObject*) { TextFeld->SetAusrichtung(Qt::AlignHCenter); }

// The dialog starts from the memo's current font, colour and script; all three are written back
// only when the dialog is confirmed.
void TProgrammfenster::SchriftartClick(QObject*) {
  DialogSchrift.Font = TextFeld->font();
  DialogSchrift.Color = TextFeld->Schriftfarbe();
  DialogSchrift.Schriftsystem = TextFeld->Schriftsystem();
  if (!DialogSchrift.Execute()) return;
  TextFeld->SetSchrift(DialogSchrift.Font);
  TextFeld->SetSchriftfarbe(DialogSchrift.Color);
  TextFeld->SetSchriftsystem(DialogSchrift.Schriftsystem);
}

}  // namespace umlautix
