#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class TFormSpeichern : public TForm {
  Q_OBJECT

 public:
  TFormSpeichern();

  TLabel* SpeichernText;
  TButton* SpeichernJa;
  TButton* SpeichernNein;

  void SpeichernJaClick(QObject* Sender);
  void SpeichernNeinClick(QObject* Sender);
};

extern TFormSpeichern* FormSpeichern;

}  // namespace umlautix
