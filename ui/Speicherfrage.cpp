/*
 * Builds the shared body of the save prompts: a blocking window above the main window, with label
 * and buttons placed by each prompt's Aufbau.
 */
#include "Speicherfrage.h"

namespace umlautix {

TSpeicherfrage::TSpeicherfrage(TDokument& dokument, const Aufbau& aufbau)
    : TForm(QStringLiteral("Änderungen speichern?"), aufbau.aussen, Platz::UeberHauptfenster),
      text_(new TLabel(Client(), aufbau.text.x(), aufbau.text.y(), aufbau.text.width(),
                       aufbau.text.height(), false)),
      ja_(new TButton(Client(), QStringLiteral("&Ja"), aufbau.ja.x(), aufbau.ja.y())),
      nein_(new TButton(Client(), QStringLiteral("&Nein"), aufbau.nein.x(), aufbau.nein.y())),
      dokument_(dokument) {
  SetBlockierend(true);
  // Only the horizontal alignment varies by prompt; the text always sits at the top.
  text_->setAlignment(aufbau.textAusrichtung | Qt::AlignTop);
  text_->SetCaption(QStringLiteral("Wollen Sie die Änderungen speichern?"));
}

}  // namespace umlautix
