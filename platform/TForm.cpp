#include "TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "Ausfuehren.h"
#include "Schriften.h"

namespace umlautix {
namespace {

// A window manager has framed a newly shown window by this time.
constexpr int kRahmenWartezeitMs = 100;

// Stands in where the platform has no screen.
constexpr QRect kErsatzbildschirm(0, 0, 1024, 768);

TForm* gHauptfenster = nullptr;
// Set once the main window has agreed to close: from then on hiding a
// window must not bring the main window back.
bool gProgrammEndet = false;

// The frame the window manager puts around a window. Known only once a
// window has been shown; until then the last one seen stands in.
QSize& GeschaetzterRahmen() {
  static QSize rahmen;
  return rahmen;
}

}  // namespace

QRect Bildschirmflaeche() {
  const QScreen* bildschirm = QGuiApplication::primaryScreen();
  return bildschirm ? bildschirm->geometry() : kErsatzbildschirm;
}

QPoint MittigAuf(const QRect& bezug, QSize aussen) {
  return {std::max(0, bezug.left() + (bezug.width() - aussen.width()) / 2),
          std::max(0, bezug.top() + (bezug.height() - aussen.height()) / 2)};
}

TForm::TForm(const QString& caption, QSize aussen, Platz platz, QPoint fest)
    : client_(new QWidget(this)), aussen_(aussen), platz_(platz), fest_(fest) {
  if (!gHauptfenster) {
    gHauptfenster = this;
    gProgrammEndet = false;
  }
  setWindowTitle(caption);
  setFont(FensterSchrift());
  setCentralWidget(client_);
  client_->setAutoFillBackground(true);
  GroesseAnwenden();
}

TForm::~TForm() {
  if (gHauptfenster == this) gHauptfenster = nullptr;
}

TForm* TForm::Hauptfenster() { return gHauptfenster; }

void TForm::SetFesteGroesse(bool fest) {
  festeGroesse_ = fest;
  GroesseAnwenden();
}

void TForm::GroesseAnwenden() {
  QSize rahmen = frameGeometry().size() - geometry().size();
  if (rahmen.isNull()) rahmen = GeschaetzterRahmen();
  const QSize innen = (aussen_ - rahmen).expandedTo(QSize(1, 1));
  if (festeGroesse_) {
    setFixedSize(innen);
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(innen);
  }
}

QPoint TForm::ErsterPlatz() const {
  if (platz_ == Platz::Fest) return fest_;
  const bool ueberHaupt =
      platz_ == Platz::UeberHauptfenster && gHauptfenster && gHauptfenster != this;
  return MittigAuf(ueberHaupt ? gHauptfenster->frameGeometry() : Bildschirmflaeche(), aussen_);
}

void TForm::Show() {
  if (!schonGezeigt_) {
    // Where the platform knows the frame before the window is mapped, the
    // outer size is right from the start.
    winId();
    if (QWindow* fenster = windowHandle(); fenster && !fenster->frameMargins().isNull()) {
      const QMargins m = fenster->frameMargins();
      GeschaetzterRahmen() = QSize(m.left() + m.right(), m.top() + m.bottom());
      GroesseAnwenden();
    }
    move(ErsterPlatz());
    if (blockierend_ && gHauptfenster && gHauptfenster != this) {
      // Belongs to the main window, so that the window manager keeps it in
      // front of the main window it blocks.
      gHauptfenster->winId();
      windowHandle()->setTransientParent(gHauptfenster->windowHandle());
    }
  }
  durchRahmen_ = false;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  // Not activateWindow(): a window that belongs to the active main window
  // counts as active already and would not get the focus.
  if (QWindow* fenster = windowHandle()) fenster->requestActivate();
}

void TForm::Close() {
  if (this == gHauptfenster)
    close();
  else
    hide();
}

void TForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (schonGezeigt_ || event->spontaneous()) return;
  schonGezeigt_ = true;
  // Once the window manager has framed the window, the client area is
  // corrected so that the outer size is the designed one.
  QTimer::singleShot(kRahmenWartezeitMs, this, [this] {
    const QSize rahmen = frameGeometry().size() - geometry().size();
    if (rahmen.isEmpty()) return;
    GeschaetzterRahmen() = rahmen;
    GroesseAnwenden();
    // Placed before the frame existed, the window stands with its client
    // area at the designed point; now the frame itself goes there, unless
    // the user has moved the window meanwhile.
    if (geometry().topLeft() == ErsterPlatz()) move(ErsterPlatz());
  });
}

void TForm::closeEvent(QCloseEvent* event) {
  if (this != gHauptfenster) {
    event->accept();
    durchRahmen_ = true;  // hideEvent gives the main window back
    return;
  }
  // A disabled window takes no input, its frame's close button included.
  if (event->spontaneous() && !isEnabled()) {
    event->ignore();
    return;
  }
  if (!Schliessabfrage()) {
    event->ignore();
    return;
  }
  event->accept();
  OhneFrageBeenden();
}

bool TForm::Schliessabfrage() {
  bool CanClose = true;
  const bool ok = Ausfuehren([&] {
    if (OnCloseQuery) OnCloseQuery(CanClose);
  });
  return ok && CanClose;
}

void TForm::OhneFrageBeenden() {
  gProgrammEndet = true;
  // Not quit(): that may ask every window to close, the main window's
  // close query included, which has had its turn already.
  QCoreApplication::exit(0);
}

void TForm::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (event->spontaneous() || gProgrammEndet) return;  // minimised, or the end
  // Only a close through the frame gives the main window back here; a
  // button that hides its window decides itself what the main window does.
  const bool durchRahmen = std::exchange(durchRahmen_, false);
  if (OnHide) Ausfuehren(OnHide);
  // Closed through the frame while it still blocked the main window.
  if (durchRahmen && blockierend_ && gHauptfenster && !gHauptfenster->isEnabled())
    ZumHauptfensterZurueck(*this);
}

// The window discipline. Nothing else in the program enables the main
// window or gives it back.

void BlockierendesFensterOeffnen(TForm& fenster) {
  fenster.Show();
  if (gHauptfenster) gHauptfenster->setEnabled(false);
}

void ZumHauptfensterZurueck(TForm& fenster) {
  fenster.Close();
  if (gHauptfenster) {
    gHauptfenster->Show();
    gHauptfenster->setEnabled(true);
  }
}

void HauptfensterFreigeben(TForm& fenster) {
  fenster.Close();
  if (gHauptfenster) gHauptfenster->setEnabled(true);
}

}  // namespace umlautix
