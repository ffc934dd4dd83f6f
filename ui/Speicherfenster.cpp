#include "Speicherfenster.h"

namespace umlautix {

TFormSpeichern* FormSpeichern = nullptr;

TFormSpeichern::TFormSpeichern(TDokument& dokument)
    : TSpeicherfrage(dokument, {{268, 109}, {40, 16, 184, 13}, Qt::AlignLeft, {56, 40}, {136, 40}}) {
  SpeichernJa->OnClick = [this] { SpeichernJaClick(SpeichernJa); };
  SpeichernNein->OnClick = [this] { SpeichernNeinClick(SpeichernNein); };
}

void TFormSpeichern::SpeichernJaClick(QObject*) {
  if (dokument_.MitDialogSpeichern()) ProgrammBeenden();
  else HauptfensterFreigeben(*this);
}

void TFormSpeichern::SpeichernNeinClick(QObject*) { ProgrammBeenden(); }

// The close query follows and ends the program. When a save in it fails,
// the program goes on; the main window, disabled while this prompt was
// shown, must then take input again.
void TFormSpeichern::ProgrammBeenden() {
  Close();
  TForm* haupt = TForm::Hauptfenster();
  haupt->Close();
  if (haupt->isVisible()) HauptfensterFreigeben(*this);
}

}  // namespace umlautix
