#include "Speicherfenster.h"

namespace umlautix {

TFormSpeichern* FormSpeichern = nullptr;
TFormSpeichern2* FormSpeichern2 = nullptr;

TSpeicherfrage::TSpeicherfrage(TDokument& dokument, const Aufbau& aufbau)
    : TForm(QStringLiteral("Änderungen speichern?"), aufbau.aussen, Platz::UeberHauptfenster),
      text_(new TLabel(Client(), aufbau.text.x(), aufbau.text.y(), aufbau.text.width(),
                       aufbau.text.height(), false)),
      ja_(new TButton(Client(), QStringLiteral("&Ja"), aufbau.ja.x(), aufbau.ja.y())),
      nein_(new TButton(Client(), QStringLiteral("&Nein"), aufbau.nein.x(), aufbau.nein.y())),
      dokument_(dokument) {
  SetBlockierend(true);
  text_->setAlignment(aufbau.textAusrichtung | Qt::AlignTop);
  text_->SetCaption(QStringLiteral("Wollen Sie die Änderungen speichern?"));
}

TFormSpeichern::TFormSpeichern(TDokument& dokument, TForm& hauptfenster)
    : TSpeicherfrage(dokument, {{268, 109}, {40, 16, 184, 13}, Qt::AlignLeft, {56, 40}, {136, 40}}),
      SpeichernText(text_), SpeichernJa(ja_), SpeichernNein(nein_), hauptfenster_(hauptfenster) {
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
  hauptfenster_.Close();
  if (hauptfenster_.isVisible()) HauptfensterFreigeben(*this);
}

TFormSpeichern2::TFormSpeichern2(TDokument& dokument)
    : TSpeicherfrage(dokument, {{293, 116}, {16, 24, 257, 13}, Qt::AlignHCenter, {64, 48}, {144, 48}}),
      SpeichernText2(text_), SpeichernJa2(ja_), SpeichernNein2(nein_) {
  SpeichernJa2->OnClick = [this] { SpeichernJa2Click(SpeichernJa2); };
  SpeichernNein2->OnClick = [this] { SpeichernNein2Click(SpeichernNein2); };
}

// Whatever the answer, the text is discarded: a cancelled dialog leaves it
// unsaved.
void TFormSpeichern2::SpeichernJa2Click(QObject*) {
  dokument_.MitDialogSpeichern();
  HauptfensterFreigeben(*this);
  dokument_.Verwerfen();
}

void TFormSpeichern2::SpeichernNein2Click(QObject*) {
  HauptfensterFreigeben(*this);
  dokument_.Verwerfen();
}

}  // namespace umlautix
