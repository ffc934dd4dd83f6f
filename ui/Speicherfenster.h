#pragma once

#include "TForm.h"

namespace umlautix {

class TFormSpeichern : public TForm {
  Q_OBJECT

 public:
  TFormSpeichern();
};

extern TFormSpeichern* FormSpeichern;

}  // namespace umlautix
