#pragma once

#include <QPoint>
#include <QRect>

#include "Dokument.h"
#include "Steuerelemente.h"
#include "TForm.h"

namespace umlautix {

// A save prompt over the main window: "Wollen Sie die Änderungen
// speichern?" with "&Ja" and "&Nein". The two prompts differ in their size
// and layout and in what their buttons do after the answer.
class TSpeicherfrage : public TForm {
  Q_OBJECT

 protected:
  struct Aufbau {
    QSize aussen;
    QRect text;
    Qt::Alignment textAusrichtung;
    QPoint ja;
    QPoint nein;
  };
  TSpeicherfrage(TDokument& dokument, const Aufbau& aufbau);

  TLabel* const text_;
  TButton* const ja_;
  TButton* const nein_;
  TDokument& dokument_;
};

}  // namespace umlautix
