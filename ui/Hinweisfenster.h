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

// The warning before a forward conversion with angle brackets and quotes.
class THinweis : public TWarnfenster {
 public:
  explicit THinweis(TDokument& dokument);

  TButton *const Ja, *const Nein;
  TLabel *const Warnzeichen, *const Warntext;

  void NeinClick(QObject* Sender);
  void JaClick(QObject* Sender);
};

// The warning before a backward conversion, which turns references into
// angle brackets and quotes again.
class THinweis2 : public TWarnfenster {
 public:
  explicit THinweis2(TDokument& dokument);

  TLabel* const Warnzeichen2;
  TButton *const Ja2, *const Nein2;
  TLabel* const Warntext2;

  void Ja2Click(QObject* Sender);
  void Nein2Click(QObject* Sender);
};

extern THinweis* Hinweis;
extern THinweis2* Hinweis2;

}  // namespace umlautix
