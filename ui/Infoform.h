#pragma once

#include "TForm.h"

namespace umlautix {

class TInfofenster : public TForm {
  Q_OBJECT

 public:
  TInfofenster();
};

extern TInfofenster* Infofenster;

}  // namespace umlautix
