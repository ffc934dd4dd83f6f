#pragma once

#include "Speicherfrage.h"

namespace umlautix {

// The prompt of "Beenden": either the program ends, or, after a cancelled
// save dialog, the user is back at the document.
class TFormSpeichern : public TSpeicherfrage {
 public:
  explicit TFormSpeichern(TDokument& dokument);

  TLabel* const SpeichernText = text_;
  TButton* const SpeichernJa = ja_;
  TButton* const SpeichernNein = nein_;

  void SpeichernJaClick(QObject* Sender);
  void SpeichernNeinClick(QObject* Sender);

 private:
  void ProgrammBeenden();
};

extern TFormSpeichern* FormSpeichern;

}  // namespace umlautix
