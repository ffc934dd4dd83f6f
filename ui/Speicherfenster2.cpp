#include "Speicherfenster2.h"

namespace umlautix {

TFormSpeichern2* FormSpeichern2 = nullptr;

TFormSpeichern2::TFormSpeichern2(TDokument& dokument)
    : TSpeicherfrage(dokument,
                     {{293, 116}, {16, 24, 257, 13}, Qt::AlignHCenter, {64, 48}, {144, 48}}) {
  SpeichernJa2->OnClick = [this] { SpeichernJa2Click(SpeichernJa2); };
  SpeichernNein2->OnClick = [this] { SpeichernNein2Click(SpeichernNein2); };
}

void TFormSpeichern2::SpeichernJa2Click(QObject*) {
  // A cancelled dialog does not stop the new document: the text goes unsaved.
  dokument_.MitDialogSpeichern();
  NeuesDokument();
}

void TFormSpeichern2::SpeichernNein2Click(QObject*) { NeuesDokument(); }

void TFormSpeichern2::NeuesDokument() {
  HauptfensterFreigeben(*this);
  dokument_.Verwerfen();
}

}  // namespace umlautix
