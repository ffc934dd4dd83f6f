#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class TFormSpeichern2 : public TForm {
  Q_OBJECT

 public:
  TFormSpeichern2();

  TLabel* SpeichernText2;
  TButton* SpeichernJa2;
  TButton* SpeichernNein2;

  void SpeichernJa2Click(QObject* Sender);
  void SpeichernNein2Click(QObject* Sender);
};

extern TFormSpeichern2* FormSpeichern2;

}  // namespace umlautix
