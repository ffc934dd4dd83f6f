#include "LangeArbeit.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

#include "TForm.h"
#include "Wartecursor.h"

namespace umlautix {
namespace {

LangeArbeit* gLaufend = nullptr;

constexpr int kSkala = 1000;
// Shorter work looks exactly as it did without the dialog.
constexpr int kAnzeigeNachMs = 500;

bool IstEingabe(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    case QEvent::Close:
      return event.spontaneous();  // through the frame or the window manager
    default:
      return false;
  }
}

}  // namespace

// Keeps input away from every window but the progress dialog, from the
// first step on: the dialog's own modality only starts once it shows.
class LangeArbeit::Sperre : public QObject {
 public:
  explicit Sperre(QProgressDialog* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~Sperre() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* ziel, QEvent* event) override {
    if (!IstEingabe(*event) || ZumDialog(ziel)) return false;
    // A close refused; any other input taken here, which also keeps a
    // shortcut override from letting the menu's shortcut fire.
    event->setAccepted(event->type() != QEvent::Close);
    return true;
  }

 private:
  bool ZumDialog(QObject* ziel) const {
    if (auto* fenster = qobject_cast<QWindow*>(ziel)) return fenster == dialog_->windowHandle();
    auto* widget = qobject_cast<QWidget*>(ziel);
    return widget && (widget == dialog_ || dialog_->isAncestorOf(widget));
  }

  QProgressDialog* dialog_;
  const Wartecursor warten_;
};

LangeArbeit::LangeArbeit(const QString& text) {
  if (gLaufend) return;  // within running work: its dialog and lock serve
  gLaufend = this;
  dialog_ = std::make_unique<QProgressDialog>(text, QStringLiteral("Abbrechen"), 0, kSkala,
                                              TForm::Hauptfenster());
  dialog_->setWindowTitle(QStringLiteral("Umlautix"));
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(kAnzeigeNachMs);
  dialog_->setValue(0);
  sperre_ = std::make_unique<Sperre>(dialog_.get());
}

LangeArbeit::~LangeArbeit() {
  if (gLaufend != this) return;
  sperre_.reset();
  dialog_.reset();
  gLaufend = nullptr;
}

void LangeArbeit::SetAbschnitt(double von, double bis) {
  if (gLaufend && gLaufend != this) return gLaufend->SetAbschnitt(von, bis);
  von_ = von;
  bis_ = bis;
}

bool LangeArbeit::Schritt(qint64 erledigt, qint64 gesamt) {
  LangeArbeit* laufend = gLaufend;
  if (!laufend) return true;
  if (laufend != this) return laufend->Schritt(erledigt, gesamt);
  const double anteil = gesamt > 0 ? static_cast<double>(erledigt) / static_cast<double>(gesamt) : 1;
  const auto wert = static_cast<int>((von_ + (bis_ - von_) * anteil) * kSkala);
  if (wert > dialog_->value()) dialog_->setValue(std::min(wert, kSkala));
  QCoreApplication::processEvents();
  return !Abgebrochen();
}

bool LangeArbeit::Abgebrochen() const {
  const LangeArbeit* laufend = gLaufend;
  return laufend && laufend->dialog_->wasCanceled();
}

void LangeArbeit::OhneAbbruch() {
  LangeArbeit* laufend = gLaufend;
  if (!laufend) return;
  if (auto* knopf = laufend->dialog_->findChild<QPushButton*>()) knopf->setEnabled(false);
}

bool LangeArbeit::Laeuft() { return gLaufend != nullptr; }

QProgressDialog* LangeArbeit::Dialog() { return gLaufend ? gLaufend->dialog_.get() : nullptr; }

}  // namespace umlautix
