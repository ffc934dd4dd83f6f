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

// The prompt of "Beenden": either the program ends, or, after a cancelled
// save dialog, the user is back at the document.
class TFormSpeichern : public TSpeicherfrage {
 public:
  TFormSpeichern(TDokument& dokument, TForm& hauptfenster);

  TLabel* const SpeichernText;
  TButton *const SpeichernJa, *const SpeichernNein;

  void SpeichernJaClick(QObject* Sender);
  void SpeichernNeinClick(QObject* Sender);

 private:
  void ProgrammBeenden();
  TForm& hauptfenster_;
};

// The prompt of "Neu": whatever the answer, a new document follows.
class TFormSpeichern2 : public TSpeicherfrage {
 public:
  explicit TFormSpeichern2(TDokument& dokument);

  TLabel* const SpeichernText2;
  TButton *const SpeichernJa2, *const SpeichernNein2;

  void SpeichernJa2Click(QObject* Sender);
  void SpeichernNein2Click(QObject* Sender);
};

extern TFormSpeichern* FormSpeichern;
extern TFormSpeichern2* FormSpeichern2;

}  // namespace umlautix
