#pragma once

#include "TForm.h"

namespace umlautix {

class THinweis2 : public TForm {
  Q_OBJECT

 public:
  THinweis2();
};

extern THinweis2* Hinweis2;

}  // namespace umlautix
