#pragma once

#include "TForm.h"

namespace umlautix {

class THinweis : public TForm {
  Q_OBJECT

 public:
  THinweis();
};

extern THinweis* Hinweis;

}  // namespace umlautix
