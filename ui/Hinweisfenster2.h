#pragma once

#include "Warnfenster.h"

namespace umlautix {

// The warning before a backward conversion, which turns references into
// angle brackets and quotes again.
class THinweis2 : public TWarnfenster {
 public:
  explicit THinweis2(TDokument& dokument);

  TLabel* const Warnzeichen2 = zeichen_;
  TButton* const Ja2 = ja_;
  TButton* const Nein2 = nein_;
  TLabel* const Warntext2 = text_;

  void Ja2Click(QObject* Sender);
  void Nein2Click(QObject* Sender);
};

extern THinweis2* Hinweis2;

}  // namespace umlautix
