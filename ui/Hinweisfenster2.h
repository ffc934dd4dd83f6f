#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class THinweis2 : public TForm {
  Q_OBJECT

 public:
  THinweis2();

  TLabel* Warnzeichen2;
  TButton* Ja2;
  TButton* Nein2;
  TLabel* Warntext2;

  void Ja2Click(QObject* Sender);
  void Nein2Click(QObject* Sender);
};

extern THinweis2* Hinweis2;

}  // namespace umlautix
