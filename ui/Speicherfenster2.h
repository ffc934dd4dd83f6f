#pragma once

#include "Speicherfrage.h"

namespace umlautix {

// The prompt of "Neu": whatever the answer, a new document follows.
class TFormSpeichern2 : public TSpeicherfrage {
 public:
  explicit TFormSpeichern2(TDokument& dokument);

  TLabel* const SpeichernText2 = text_;
  TButton* const SpeichernJa2 = ja_;
  TButton* const SpeichernNein2 = nein_;

  void SpeichernJa2Click(QObject* Sender);
  void SpeichernNein2Click(QObject* Sender);

 private:
  void NeuesDokument();
};

extern TFormSpeichern2* FormSpeichern2;

}  // namespace umlautix
