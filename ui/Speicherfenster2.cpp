#include "Speicherfenster2.h"

#include "Hauptfenster.h"

namespace umlautix {

TFormSpeichern2* FormSpeichern2 = nullptr;

TFormSpeichern2::TFormSpeichern2()
    : TForm(QStringLiteral("Änderungen speichern?"), QSize(293, 116), Platz::UeberHauptfenster),
      SpeichernText2(new TLabel(Client(), 16, 24, 257, 13, false)),
      SpeichernJa2(new TButton(Client(), QStringLiteral("&Ja"), 64, 48)),
      SpeichernNein2(new TButton(Client(), QStringLiteral("&Nein"), 144, 48)) {
  SetBlockierend(true);
  SpeichernText2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SpeichernText2->SetCaption(QStringLiteral("Wollen Sie die Änderungen speichern?"));
  SpeichernJa2->OnClick = [this] { SpeichernJa2Click(SpeichernJa2); };
  SpeichernNein2->OnClick = [this] { SpeichernNein2Click(SpeichernNein2); };
}

namespace {

// The new document: no text, no file names. The dialogs keep their file
// type and default extension.
void DokumentVerwerfen() {
  Programmfenster->TextFeld->ErsetzeGanzenText({});
  Programmfenster->DialogOeffnen.FileName.clear();
  Programmfenster->DialogSchliessen.FileName.clear();
}

}  // namespace

void TFormSpeichern2::SpeichernJa2Click(QObject*) {
  TSaveDialog& dialog = Programmfenster->DialogSchliessen;
  // A cancelled dialog does not stop the new document: the text goes unsaved.
  if (dialog.Execute()) Programmfenster->TextFeld->Speichern(dialog.FileName);
  Close();
  Programmfenster->setEnabled(true);
  DokumentVerwerfen();
}

void TFormSpeichern2::SpeichernNein2Click(QObject*) {
  Close();
  Programmfenster->setEnabled(true);
  DokumentVerwerfen();
}

}  // namespace umlautix
