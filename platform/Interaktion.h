#pragma once

#include <QString>
#include <memory>

namespace umlautix {

class TOpenDialog;
class TSaveDialog;
class TFontDialog;
class TPrintDialog;

// Every modal moment of the program passes through here: the common
// dialogs, the confirmation box, the error box and handing an address to
// the browser. The program runs the real Qt dialogs; a test installs a
// scripted stand-in that answers and records what was asked.
class Interaktion {
 public:
  virtual ~Interaktion() = default;

  // Each returns whether the user confirmed; on true the dialog object
  // holds what was chosen.
  virtual bool OeffnenDialog(TOpenDialog& dialog) = 0;
  virtual bool SpeichernDialog(TSaveDialog& dialog) = 0;
  virtual bool SchriftDialog(TFontDialog& dialog) = 0;
  virtual bool DruckDialog(TPrintDialog& dialog) = 0;

  // The confirmation box "Bestätigung" with "&Ja" and "&Nein"; only "&Ja"
  // answers true.
  virtual bool Bestaetigung(const QString& frage) = 0;

  // The error box: application title, error icon, one OK button.
  virtual void Fehlerbox(const QString& meldung) = 0;

  // Hands a web address to the user's browser; the result is not looked at.
  virtual void AdresseOeffnen(const QString& adresse) = 0;
};

// The instance in force; the real Qt one unless a test installed another.
Interaktion& AktuelleInteraktion();

// Installs a stand-in (nullptr brings back the real one) and returns the
// previous stand-in, if any.
std::unique_ptr<Interaktion> SetzeInteraktion(std::unique_ptr<Interaktion> neu);

// The real Qt one, for tests that drive the real dialogs.
std::unique_ptr<Interaktion> EchteInteraktion();

}  // namespace umlautix
