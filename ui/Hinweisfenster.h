#pragma once

#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class THinweis : public TForm {
  Q_OBJECT

 public:
  THinweis();

  TButton* Ja;
  TButton* Nein;
  TLabel* Warnzeichen;
  TLabel* Warntext;

  void NeinClick(QObject* Sender);
  void JaClick(QObject* Sender);
};

extern THinweis* Hinweis;

}  // namespace umlautix
