#pragma once

#include "Dokument.h"
#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

class Folge;

// A warning before a conversion that would lose an HTML document's tags.
// The two warning windows differ only in where their text stands and in
// the list that their "&Ja" converts with.
class TWarnfenster : public TForm {
  Q_OBJECT

 public:
  // Puts the warning about the open file into the text and opens the
  // window over the disabled main window.
  void Warnen();

 protected:
  TWarnfenster(TDokument& dokument, const Folge& liste, int textOben);

  // "&Ja": back to the main window, then the selection is converted. No
  // record says which command asked: the window decides the list, and the
  // selection, frozen while the main window was disabled, the text.
  void TrotzdemUmwandeln();

  TButton* const ja_;
  TButton* const nein_;
  TLabel* const zeichen_;
  TLabel* const text_;

 private:
  TDokument& dokument_;
  const Folge& liste_;
};

}  // namespace umlautix
