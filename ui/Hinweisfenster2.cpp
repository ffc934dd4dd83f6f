#include "Hinweisfenster2.h"

#include "Hauptfenster.h"
#include "Sprache.h"
#include "Umwandlung.h"

namespace umlautix {

THinweis2* Hinweis2 = nullptr;

THinweis2::THinweis2()
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte),
      Warnzeichen2(new TLabel(Client(), 16, 0, 32, 109, false)),
      Ja2(new TButton(Client(), QStringLiteral("&Ja"), 32, 112)),
      Nein2(new TButton(Client(), QStringLiteral("&Nein"), 120, 112)),
      Warntext2(new TLabel(Client(), 48, 8, 0, 0, true)) {
  SetBlockierend(true);
  Warnzeichen2->setFont(WarnzeichenSchrift());
  Warnzeichen2->SetCaption(QStringLiteral("!"));
  setTabOrder(Ja2, Nein2);
  // The focus the window gives its first showing; later showings give it
  // back to whichever button had it last.
  Ja2->setFocus();
  Ja2->OnClick = [this] { Ja2Click(Ja2); };
  Nein2->OnClick = [this] { Nein2Click(Nein2); };
}

void THinweis2::Ja2Click(QObject*) {
  ZumHauptfensterZurueck(*this);
  TMemo* feld = Programmfenster->TextFeld;
  feld->SelektionUmwandeln(Umwandler(RueckFolge));
}

void THinweis2::Nein2Click(QObject*) { ZumHauptfensterZurueck(*this); }

}  // namespace umlautix
