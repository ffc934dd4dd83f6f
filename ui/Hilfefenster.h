/*
 * Declares the help window: twelve labels alternating heading and paragraph, its O.k. button with
 * a click handler, and the global pointer FormHilfe.
 */
#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class TFormHilfe : public TForm {
  Q_OBJECT

 public:
  TFormHilfe();

  TLabel* HilfeLabel1;
  TLabel* HilfeLabel2;
  TLabel* HilfeLabel3;
  TLabel* HilfeLabel4;
  TLabel* HilfeLabel5;
  TLabel* HilfeLabel6;
  TLabel* HilfeLabel7;
  TLabel* HilfeLabel8;
  TLabel* HilfeLabel9;
  TLabel* HilfeLabel10;
  TLabel* HilfeLabel11;
  TLabel* HilfeLabel12;
  TButton* HilfeOk;

  void HilfeOkClick(QObject* Sender);
};

extern TFormHilfe* FormHilfe;

}  // namespace umlautix
