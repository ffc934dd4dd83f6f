#pragma once

#include "TForm.h"

namespace umlautix {

class TFormHilfe : public TForm {
  Q_OBJECT

 public:
  TFormHilfe();
};

extern TFormHilfe* FormHilfe;

}  // namespace umlautix
