/*
 * Declares the blocking Zeilenzähler window, with a label and an O.k. button, and its global
 * pointer.
 */
#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class TZeilenFenster : public TForm {
  Q_OBJECT

 public:
  TZeilenFenster();

  TButton* ZeilenZaehlerOK;
  TLabel* ZeilenZaehlerLabel;

  void ZeilenZaehlerOKClick(QObject* Sender);
};

extern TZeilenFenster* ZeilenFenster;

}  // namespace umlautix
