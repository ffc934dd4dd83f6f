#include "Hinweisfenster.h"

#include "Hauptfenster.h"
#include "Sprache.h"
#include "Umwandlung.h"

namespace umlautix {

THinweis* Hinweis = nullptr;

THinweis::THinweis()
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte),
      Ja(new TButton(Client(), QStringLiteral("&Ja"), 32, 112)),
      Nein(new TButton(Client(), QStringLiteral("&Nein"), 120, 112)),
      Warnzeichen(new TLabel(Client(), 16, 0, 32, 109, false)),
      Warntext(new TLabel(Client(), 48, 16, 0, 0, true)) {
  SetBlockierend(true);
  Warnzeichen->setFont(WarnzeichenSchrift());
  Warnzeichen->SetCaption(QStringLiteral("!"));
  setTabOrder(Ja, Nein);
  // The focus the window gives its first showing; later showings give it
  // back to whichever button had it last.
  Ja->setFocus();
  Ja->OnClick = [this] { JaClick(Ja); };
  Nein->OnClick = [this] { NeinClick(Nein); };
}

void THinweis::NeinClick(QObject*) { ZumHauptfensterZurueck(*this); }

void THinweis::JaClick(QObject*) {
  ZumHauptfensterZurueck(*this);
  TMemo* feld = Programmfenster->TextFeld;
  feld->SelektionUmwandeln(Umwandler(HinMitKlammerFolge));
}

}  // namespace umlautix
