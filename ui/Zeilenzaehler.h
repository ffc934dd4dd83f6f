#pragma once

#include "TForm.h"

namespace umlautix {

class TZeilenFenster : public TForm {
  Q_OBJECT

 public:
  TZeilenFenster();
};

extern TZeilenFenster* ZeilenFenster;

}  // namespace umlautix
