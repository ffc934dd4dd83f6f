#include "Sitzung.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include "LangeArbeit.h"
#include "TForm.h"

namespace umlautix {

bool SitzungDarfEnden(bool interaktion) {
  TForm* haupt = TForm::Hauptfenster();
  // Also the checkpoint that every newly registered client gets comes
  // without interaction: it must not touch the document either.
  if (!haupt || !interaktion) return true;
  // Long work holds the document half way; the close query cannot run
  // before it is over. With nothing to lose there is nothing to ask: the
  // work stops when the session ends, as without interaction. Otherwise
  // the session end is refused, and the user told why: once the work is
  // done or cancelled, the session can be ended again.
  if (LangeArbeit::Laeuft()) {
    if (haupt->NichtsZuVerlieren && haupt->NichtsZuVerlieren()) return true;
    LangeArbeit::Hinweisen(QStringLiteral(
        "Die Sitzung wurde nicht beendet, weil diese Arbeit noch läuft.\n"
        "Bitte danach die Sitzung erneut beenden."));
    return false;
  }
  // Without release() the user keeps the input until the close query is
  // over, its save dialog included; Qt ends the interaction afterwards.
  return haupt->Schliessabfrage();
}

namespace {

void DatenSichern(QSessionManager& sitzung) {
  if (!SitzungDarfEnden(sitzung.allowsInteraction())) sitzung.cancel();
}

// The session manager's "die" reaches the program as a quit event. The
// close query has had its turn in DatenSichern, or was not allowed: the
// program ends without asking again.
class SitzungsEnde : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* ziel, QEvent* ereignis) override {
    if (ziel != QCoreApplication::instance() || ereignis->type() != QEvent::Quit)
      return QObject::eventFilter(ziel, ereignis);
    // Long work the session's end finds running is not finished: the
    // program ends without writing anything either way.
    LangeArbeit::Aufgeben();
    TForm::OhneFrageBeenden();
    return true;
  }
};

}  // namespace

void SitzungBeitreten(QGuiApplication& app) {
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, DatenSichern,
                   Qt::DirectConnection);
  app.installEventFilter(new SitzungsEnde(&app));
}

}  // namespace umlautix
