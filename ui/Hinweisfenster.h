#pragma once

#include "Warnfenster.h"

namespace umlautix {

// The warning before a forward conversion with angle brackets and quotes.
class THinweis : public TWarnfenster {
 public:
  explicit THinweis(TDokument& dokument);

  TButton* const Ja = ja_;
  TButton* const Nein = nein_;
  TLabel* const Warnzeichen = zeichen_;
  TLabel* const Warntext = text_;

  void NeinClick(QObject* Sender);
  void JaClick(QObject* Sender);
};

extern THinweis* Hinweis;

}  // namespace umlautix
