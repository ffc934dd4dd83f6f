#include "Sitzung.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include "TForm.h"

namespace umlautix {
namespace {

void DatenSichern(QSessionManager& sitzung) {
  TForm* haupt = TForm::Hauptfenster();
  // Also the checkpoint that every newly registered client gets comes
  // without interaction: it must not touch the document either.
  if (!haupt || !sitzung.allowsInteraction()) return;
  // Without release() the user keeps the input until the close query is
  // over, its save dialog included; Qt ends the interaction afterwards.
  if (!haupt->Schliessabfrage()) sitzung.cancel();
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
