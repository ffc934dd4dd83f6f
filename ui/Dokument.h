#pragma once

#include <QString>

#include "Dialoge.h"
#include "TMemo.h"

namespace umlautix {

class Folge;

// The document: the text of the main window's text field and its two file
// names, the open file name and the save file name. The names live in the
// open and the save dialog, whose next run starts with them; the commands
// and the prompts read and change them only through here.
class TDokument {
 public:
  TDokument(TMemo& feld, TOpenDialog& oeffnen, TSaveDialog& speichern);

  const QString& OffenerName() const { return oeffnen_.FileName; }
  const QString& Speichername() const { return speichern_.FileName; }

  // The program keeps no record of changes: a document without a file and
  // without text is the only one with nothing to lose.
  bool NichtsZuVerlieren() const;

  // Whether the open file name names an HTML document, and the warning
  // that says what converting it would do.
  bool IstHtml() const;
  QString Warnmeldung() const;

  // Where the commands save before they go on. Each tries the names its
  // order names, the first that is set wins; each returns false when none
  // is set and nothing was written.
  //   "Öffnen", then "Ja" in the question box:  open file name
  //   "Speichern" and the close query:           open, then save file name
  // The prompts of "Neu" and "Beenden" always ask with the save dialog.
  bool InOffeneDateiSpeichern();
  bool InBekannteDateiSpeichern();
  // Runs the save dialog and, when it is confirmed, saves to the chosen
  // file; returns whether it was confirmed.
  bool MitDialogSpeichern();
  // The save dialog; then the document belongs to the save file name, also
  // after a cancel: to the last confirmed one, or to none.
  void SpeichernUnter();

  // Runs the open dialog and loads the chosen file.
  void Oeffnen();
  // Loads the file at pfad, a full path, as a confirmed open dialog would
  // have chosen it.
  void Laden(const QString& pfad);

  // The new document: no text, no file names. The dialogs keep their file
  // type and default extension.
  void Verwerfen();

  void GanzenTextUmwandeln(const Folge& liste);
  void SelektionUmwandeln(const Folge& liste);

 private:
  TMemo& feld_;
  TOpenDialog& oeffnen_;
  TSaveDialog& speichern_;
};

}  // namespace umlautix
