#include "Speicherfenster.h"

#include "Hauptfenster.h"

namespace umlautix {

TFormSpeichern* FormSpeichern = nullptr;

TFormSpeichern::TFormSpeichern()
    : TForm(QStringLiteral("Änderungen speichern?"), QSize(268, 109), Platz::UeberHauptfenster),
      SpeichernText(new TLabel(Client(), 40, 16, 184, 13, false)),
      SpeichernJa(new TButton(Client(), QStringLiteral("&Ja"), 56, 40)),
      SpeichernNein(new TButton(Client(), QStringLiteral("&Nein"), 136, 40)) {
  SetBlockierend(true);
  SpeichernText->SetCaption(QStringLiteral("Wollen Sie die Änderungen speichern?"));
  SpeichernJa->OnClick = [this] { SpeichernJaClick(SpeichernJa); };
  SpeichernNein->OnClick = [this] { SpeichernNeinClick(SpeichernNein); };
}

namespace {

// The close query follows and ends the program. When a save in it fails,
// the program goes on; the main window, disabled while this prompt was
// shown, must then take input again.
void ProgrammBeenden() {
  Programmfenster->Close();
  if (Programmfenster->isVisible()) Programmfenster->setEnabled(true);
}

}  // namespace

void TFormSpeichern::SpeichernJaClick(QObject*) {
  TSaveDialog& dialog = Programmfenster->DialogSchliessen;
  if (!dialog.Execute()) {
    Close();
    Programmfenster->setEnabled(true);
    return;
  }
  Programmfenster->TextFeld->Speichern(dialog.FileName);
  Close();
  ProgrammBeenden();
}

void TFormSpeichern::SpeichernNeinClick(QObject*) {
  Close();
  ProgrammBeenden();
}

}  // namespace umlautix
