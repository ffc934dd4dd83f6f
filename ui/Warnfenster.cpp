#include "Warnfenster.h"

#include "Schriften.h"

namespace umlautix {

TWarnfenster::TWarnfenster(TDokument& dokument, const Folge& liste, int textOben)
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte),
      ja_(new TButton(Client(), QStringLiteral("&Ja"), 32, 112)),
      nein_(new TButton(Client(), QStringLiteral("&Nein"), 120, 112)),
      zeichen_(new TLabel(Client(), 16, 0, 32, 109, false)),
      text_(new TLabel(Client(), 48, textOben, 0, 0, true)),
      dokument_(dokument),
      liste_(liste) {
  SetBlockierend(true);
  zeichen_->setFont(WarnzeichenSchrift());
  zeichen_->SetCaption(QStringLiteral("!"));
  setTabOrder(ja_, nein_);
  // The focus the window gives its first showing; later showings give it
  // back to whichever button had it last.
  ja_->setFocus();
}

void TWarnfenster::Warnen() {
  text_->SetText(dokument_.Warnmeldung());
  BlockierendesFensterOeffnen(*this);
}

void TWarnfenster::TrotzdemUmwandeln() {
  ZumHauptfensterZurueck(*this);
  dokument_.SelektionUmwandeln(liste_);
}

}  // namespace umlautix
