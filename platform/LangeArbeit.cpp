#include "LangeArbeit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <limits>

#include "TForm.h"
#include "Wartecursor.h"

namespace umlautix {
namespace {

LangeArbeit* gLaufend = nullptr;

constexpr int kSkala = 1000;
// Shorter work looks exactly as it did without the dialog.
constexpr int kAnzeigeNachMs = 500;

bool IstTaste(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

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
// Keys reach no window at all, the dialog included: what the user typed
// for the document would otherwise press the focused "Abbrechen" (space,
// Enter) or, once the work is over, land in the text. Escape cancels,
// wherever the key goes, as long as "Abbrechen" may be pressed.
class LangeArbeit::Sperre : public QObject {
 public:
  Sperre(QProgressDialog* dialog, QPushButton* abbrechen) : dialog_(dialog), abbrechen_(abbrechen) {
    qApp->installEventFilter(this);
  }
  ~Sperre() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* ziel, QEvent* event) override {
    // A window manager that offers "minimise" all the same would hide the
    // only window that takes input: it comes back at once.
    if (ziel == dialog_ && event->type() == QEvent::WindowStateChange && dialog_->isMinimized())
      QTimer::singleShot(0, dialog_, [d = dialog_] { d->showNormal(); });
    if (IstTaste(*event)) {
      if (event->type() == QEvent::KeyPress &&
          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && abbrechen_->isEnabled())
        dialog_->cancel();
      event->accept();  // also keeps a shortcut override from letting a shortcut fire
      return true;
    }
    if (!IstEingabe(*event)) return false;
    // The dialog's frame may close it, which cancels, only while
    // "Abbrechen" may be pressed.
    if (ZumDialog(ziel) && (event->type() != QEvent::Close || abbrechen_->isEnabled())) return false;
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
  QPushButton* abbrechen_;
  const Wartecursor warten_;
};

LangeArbeit::LangeArbeit(const QString& text) {
  if (gLaufend) return;  // within running work: its dialog and lock serve
  gLaufend = this;
  // A dialog that only reports progress: no minimise, no maximise.
  dialog_ = std::make_unique<QProgressDialog>(
      text, QString(), 0, kSkala, TForm::Hauptfenster(),
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
  dialog_->setCancelButton(abbrechen_);
  dialog_->setWindowTitle(QStringLiteral("Umlautix"));
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  // Qt's dialog shows itself as soon as it guesses the work will last
  // longer than that, often after a tenth of a second; the dialog shows
  // after the half second instead, unless the work was cancelled first.
  dialog_->setMinimumDuration(std::numeric_limits<int>::max());
  QTimer::singleShot(kAnzeigeNachMs, dialog_.get(), [d = dialog_.get()] {
    if (!d->wasCanceled()) d->show();
  });
  // Of a fixed size, which is also how window managers that take no hints
  // about the frame's buttons (openbox) leave out "maximise".
  dialog_->setFixedSize(dialog_->sizeHint());
  dialog_->setValue(0);
  sperre_ = std::make_unique<Sperre>(dialog_.get(), abbrechen_);
}

LangeArbeit::~LangeArbeit() {
  if (gLaufend != this) return;
  // What was typed or clicked while the work ran, and has not been taken
  // from the window system yet, is dropped here too.
  QGuiApplication::sync();
  QCoreApplication::processEvents();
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

bool LangeArbeit::Laeuft() { return gLaufend != nullptr; }

void LangeArbeit::Aufgeben() {
  if (!gLaufend) return;
  gLaufend->dialog_->cancel();
}

void LangeArbeit::Hinweisen(const QString& absatz) {
  if (!gLaufend) return;
  QProgressDialog& dialog = *gLaufend->dialog_;
  dialog.setLabelText(dialog.labelText() + QStringLiteral("\n\n") + absatz);
  dialog.setFixedSize(dialog.sizeHint());
  dialog.show();
}

QProgressDialog* LangeArbeit::Dialog() { return gLaufend ? gLaufend->dialog_.get() : nullptr; }

}  // namespace umlautix
