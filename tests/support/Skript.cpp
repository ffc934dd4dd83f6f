/*
 * Answers the program's modal moments from a script. Each moment first logs its kind in protokoll
 * and then takes the next answer from its own queue; an empty queue fails the test and cancels.
 * File dialog runs also note the name, type index and extension they began with.
 * SkriptInstallation hands a new script to SetzeInteraktion and keeps a pointer to it for the
 * test.
 */
#include "Skript.h"

#include <gtest/gtest.h>

#include <memory>

#include "Fehler.h"

namespace umlautix::test {
namespace {

template <typename Queue, typename Dialog>
bool Antworten(Queue& antworten, Dialog& dialog, const char* was) {
  if (antworten.empty()) {
    ADD_FAILURE() << "unerwarteter Dialog: " << was;
    return false;
  }
  // The answer is moved out before pop_front destroys the front; answers run once each, in the
  // order they were pushed.
  auto antwort = std::move(antworten.front());
  antworten.pop_front();
  return antwort(dialog);
}

QString Anfang(const TOpenDialog& dialog) {
  // The form is "name|index|extension", e.g. "|1|*.txt" for an unnamed dialog at type 1.
  return dialog.FileName + u'|' + QString::number(dialog.FilterIndex) + u'|' + dialog.DefaultExt;
}

}  // namespace

bool SkriptInteraktion::OeffnenDialog(TOpenDialog& dialog) {
  protokoll << QStringLiteral("Öffnen");
  dialogAnfang << Anfang(dialog);
  return Antworten(oeffnen, dialog, "Öffnen");
}

bool SkriptInteraktion::SpeichernDialog(TSaveDialog& dialog) {
  protokoll << QStringLiteral("Speichern");
  dialogAnfang << Anfang(dialog);
  return Antworten(speichern, dialog, "Speichern");
}

bool SkriptInteraktion::SchriftDialog(TFontDialog& dialog) {
  protokoll << QStringLiteral("Schrift");
  return Antworten(schrift, dialog, "Schrift");
}

bool SkriptInteraktion::DruckDialog(TPrintDialog& dialog) {
  protokoll << QStringLiteral("Drucken");
  return Antworten(drucken, dialog, "Drucken");
}

bool SkriptInteraktion::Bestaetigung(const QString& frage) {
  protokoll << QStringLiteral("Bestätigung: ") + frage;
  if (bestaetigung.empty()) {
    ADD_FAILURE() << "unerwartete Frage: " << frage.toStdString();
    return false;
  }
  const bool ja = bestaetigung.front();
  bestaetigung.pop_front();
  return ja;
}

void SkriptInteraktion::Fehlerbox(const QString& meldung) {
  protokoll << QStringLiteral("Fehler: ") + FehlerboxText(meldung);
}

void SkriptInteraktion::AdresseOeffnen(const QString& adresse) {
  protokoll << QStringLiteral("Adresse: ") + adresse;
}

SkriptInteraktion::DateiAntwort Bestaetigen(const QString& pfad) {
  return [pfad](TOpenDialog& dialog) {
    dialog.FileName = pfad;
    return true;
  };
}

SkriptInteraktion::DateiAntwort TypWaehlenUndBestaetigen(int filterIndex, const QString& pfad) {
  return [filterIndex, pfad](TOpenDialog& dialog) {
    if (dialog.FilterIndex != filterIndex) {
      dialog.FilterIndex = filterIndex;
      // The handler runs only on a real change, as with a user's pick, and only if one is set.
      if (dialog.OnTypeChange) dialog.OnTypeChange();
    }
    dialog.FileName = pfad;
    return true;
  };
}

SkriptInteraktion::DateiAntwort TypWaehlenUndAbbrechen(int filterIndex) {
  return [filterIndex](TOpenDialog& dialog) {
    // The dialog keeps its stored type on cancel; only the type-change
    // event has had its effect.
    const int vorher = dialog.FilterIndex;
    if (vorher != filterIndex) {
      dialog.FilterIndex = filterIndex;
      if (dialog.OnTypeChange) dialog.OnTypeChange();
      // The old index is put back after the handler ran, so the stored type is unchanged while the
      // handler's effects, such as a new DefaultExt, remain.
      dialog.FilterIndex = vorher;
    }
    return false;
  };
}

SkriptInteraktion::DateiAntwort Abbrechen() {
  return [](TOpenDialog&) { return false; };
}

SkriptInstallation::SkriptInstallation() {
  auto skript = std::make_unique<SkriptInteraktion>();
  // The pointer is taken before the unique_ptr is moved away, since the unique_ptr is empty
  // afterwards.
  skript_ = skript.get();
  SetzeInteraktion(std::move(skript));
}

SkriptInstallation::~SkriptInstallation() {
  SetzeInteraktion(nullptr);
}

}  // namespace umlautix::test
