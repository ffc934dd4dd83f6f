#include "Fenster.h"

#include <QFileInfo>
#include <QTimer>

#include "Ausfuehren.h"
#include "Hauptfenster.h"
#include "Hilfefenster.h"
#include "Hinweisfenster.h"
#include "Infoform.h"
#include "Programmsymbol.h"
#include "Speicherfenster.h"
#include "Zeilenzaehler.h"

namespace umlautix {

void FensterErzeugen() {
  ProgrammSymbolSetzen();
  Programmfenster = new TProgrammfenster;
  Hinweis = new THinweis(Programmfenster->Dokument);
  Hinweis2 = new THinweis2(Programmfenster->Dokument);
  ZeilenFenster = new TZeilenFenster;
  Infofenster = new TInfofenster;
  FormHilfe = new TFormHilfe;
  FormSpeichern = new TFormSpeichern(Programmfenster->Dokument, *Programmfenster);
  FormSpeichern2 = new TFormSpeichern2(Programmfenster->Dokument);
}

namespace {
template <typename T>
void Weg(T*& fenster) {
  delete fenster;
  fenster = nullptr;
}
}  // namespace

void StartdateiOeffnen(const QString& name) {
  // Within the event loop, so that the end of the session can end a long
  // load as it ends any other work.
  QTimer::singleShot(0, Programmfenster, [pfad = QFileInfo(name).absoluteFilePath()] {
    Ausfuehren([&] { Programmfenster->Dokument.Laden(pfad); });
  });
}

void FensterZerstoeren() {
  Weg(FormSpeichern2);
  Weg(FormSpeichern);
  Weg(FormHilfe);
  Weg(Infofenster);
  Weg(ZeilenFenster);
  Weg(Hinweis2);
  Weg(Hinweis);
  Weg(Programmfenster);
}

}  // namespace umlautix
