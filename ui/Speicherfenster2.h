#pragma once

#include "TForm.h"

namespace umlautix {

class TFormSpeichern2 : public TForm {
  Q_OBJECT

 public:
  TFormSpeichern2();
};

extern TFormSpeichern2* FormSpeichern2;

}  // namespace umlautix
