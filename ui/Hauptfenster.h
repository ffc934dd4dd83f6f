/*
 * Declares the main window class. It holds a memo, the open, save, font and print dialogs, and a
 * menu bar with one pointer per menu and per entry. It also holds the TDokument that ties the memo
 * to the file dialogs, and one handler per command. The global Programmfenster points at the main
 * window.
 */
#pragma once

#include <QMenu>
#include <QRect>

#include "Dialoge.h"
#include "Dokument.h"
#include "TForm.h"
#include "TMainMenu.h"
#include "TMemo.h"

namespace umlautix {

class TProgrammfenster : public TForm {
  Q_OBJECT

 public:
  TProgrammfenster();

  // Where the text field stands in the client area, at a fixed size.
  static constexpr QRect TextFeldPlatz{8, 8, 841, 569};

  // Created in the constructor with the client area as its parent; every text command acts on it.
  TMemo* TextFeld;
  TOpenDialog DialogOeffnen;
  // The save dialog; its DefaultExt follows the chosen file type through
  // DialogSchliessenTypeChange.
  TSaveDialog DialogSchliessen;
  TFontDialog DialogSchrift;
  TPrintDialog DialogDrucken;
  TMainMenu Hauptmenu;
  // The text field's text and the two dialogs' file names, for the
  // commands and the prompts to work on.
  TDokument Dokument;

  // Filled in by MenuAnlegen during construction.
  QMenu* Datei;
  TMenuItem* Neu;
  TMenuItem* Oeffnen;
  TMenuItem* Speichern;
  TMenuItem* SpeichernUnter;
  TMenuItem* Zeilenzaehler;
  TMenuItem* Beenden;
  QMenu* Bearbeiten;
  TMenuItem* Kopieren;
  TMenuItem* Ausschneiden;
  TMenuItem* Einfuegen;
  TMenuItem* Loeschen;
  TMenuItem* Markieren;
  TMenuItem* Drucken;
  QMenu* Text;
  TMenuItem* Linksbuendig;
  TMenuItem* Rechtsbuendig;
  TMenuItem* Zentriert;
  TMenuItem* Schriftart;
  QMenu* Internationalisierung;
  TMenuItem* HinMitKlammer;
  TMenuItem* HinOhneKlammer;
  TMenuItem* HinSelektMit;
  TMenuItem* HinSelektOhne;
  TMenuItem* Rueck;
  TMenuItem* RueckSelekt;
  QMenu* Ueber;
  TMenuItem* Hilfe;
  TMenuItem* Info;

  // FormCreate empties the memo. FormCloseQuery settles saving before the window closes and always
  // allows the close.
  void FormCreate(QObject* Sender);
  void FormCloseQuery(QObject* Sender, bool& CanClose);

  // One handler per menu entry, bound in MenuAnlegen; none of them reads Sender.
  void NeuClick(QObject* Sender);
  void OeffnenClick(QObject* Sender);
  void SpeichernClick(QObject* Sender);
  void SpeichernUnterClick(QObject* Sender);
  void ZeilenzaehlerClick(QObject* Sender);
  void BeendenClick(QObject* Sender);
  void KopierenClick(QObject* Sender);
  void AusschneidenClick(QObject* Sender);
  void EinfuegenClick(QObject* Sender);
  void LoeschenClick(QObject* Sender);
  void MarkierenClick(QObject* Sender);
  void DruckenClick(QObject* Sender);
  void LinksbuendigClick(QObject* Sender);
  void RechtsbuendigClick(QObject* Sender);
  void ZentriertClick(QObject* Sender);
  void SchriftartClick(QObject* Sender);
  void HinMitKlammerClick(QObject* Sender);
  void HinOhneKlammerClick(QObject* Sender);
  void HinSelektMitClick(QObject* Sender);
  void HinSelektOhneClick(QObject* Sender);
  void RueckClick(QObject* Sender);
  void RueckSelektClick(QObject* Sender);
  void HilfeClick(QObject* Sender);
  void InfoClick(QObject* Sender);
  // Called with a null sender whenever the save dialog's file type changes.
  void DialogSchliessenTypeChange(QObject* Sender);

 private:
  // Builds the menus; the constructor calls it before the memo receives the shortcuts.
  void MenuAnlegen();
};

// Defined as null in Hauptfenster.cpp.
extern TProgrammfenster* Programmfenster;

}  // namespace umlautix
