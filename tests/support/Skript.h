#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "Dialoge.h"
#include "Interaktion.h"

namespace umlautix::test {

// Answers the program's modal moments from a script and records what was
// asked. A moment with no scripted answer fails the test and is cancelled.
class SkriptInteraktion : public Interaktion {
 public:
  using DateiAntwort = std::function<bool(TOpenDialog&)>;

  std::deque<DateiAntwort> oeffnen;
  std::deque<DateiAntwort> speichern;
  std::deque<bool> bestaetigung;
  std::deque<std::function<bool(TFontDialog&)>> schrift;
  std::deque<std::function<bool(TPrintDialog&)>> drucken;

  // In order: "Öffnen", "Speichern", "Schrift", "Drucken", "Bestätigung: <text>",
  // "Fehler: <message as shown>", "Adresse: <address>".
  QStringList protokoll;
  // What each file dialog run began with: FileName, FilterIndex, DefaultExt.
  QStringList dialogAnfang;

  bool OeffnenDialog(TOpenDialog& dialog) override;
  bool SpeichernDialog(TSaveDialog& dialog) override;
  bool SchriftDialog(TFontDialog& dialog) override;
  bool DruckDialog(TPrintDialog& dialog) override;
  bool Bestaetigung(const QString& frage) override;
  void Fehlerbox(const QString& meldung) override;
  void AdresseOeffnen(const QString& adresse) override;
};

// Scripted answers for a file dialog.
SkriptInteraktion::DateiAntwort Bestaetigen(const QString& pfad);
// Picks the file type first (as the user would, with the type-change
// event), then confirms or cancels.
SkriptInteraktion::DateiAntwort TypWaehlenUndBestaetigen(int filterIndex, const QString& pfad);
SkriptInteraktion::DateiAntwort TypWaehlenUndAbbrechen(int filterIndex);
SkriptInteraktion::DateiAntwort Abbrechen();

// Installs a script for the lifetime of the object.
class SkriptInstallation {
 public:
  SkriptInstallation();
  ~SkriptInstallation();
  SkriptInteraktion& operator*() { return *skript_; }
  SkriptInteraktion* operator->() { return skript_; }

 private:
  SkriptInteraktion* skript_;
};

}  // namespace umlautix::test
