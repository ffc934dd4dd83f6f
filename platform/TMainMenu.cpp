#include "TMainMenu.h"

#include <QMainWindow>
#include <QMenuBar>

#include "Ausfuehren.h"
#include "TForm.h"

namespace umlautix {

TMenuItem::TMenuItem(const QString& caption, const QKeySequence& shortcut, QObject* eltern)
    : QAction(caption, eltern) {
  setShortcut(shortcut);
  // The menu's shortcuts act in every window of the program, the help
  // window included.
  setShortcutContext(Qt::ApplicationShortcut);
  setMenuRole(QAction::NoRole);
  connect(this, &QAction::triggered, this, [this] {
    // While a blocking window is shown the main window and its menu take
    // no input, shortcuts included.
    const TForm* haupt = TForm::Hauptfenster();
    if (haupt && !haupt->isEnabled()) return;
    if (OnClick) Ausfuehren(OnClick);
  });
}

void TMenuItem::Click() {
  if (OnClick) OnClick();
}

TMainMenu::TMainMenu(QMainWindow* fenster) : fenster_(fenster) {}

QMenu* TMainMenu::Menu(const QString& caption) { return fenster_->menuBar()->addMenu(caption); }

TMenuItem* TMainMenu::Eintrag(QMenu* menu, const QString& caption,
                              std::function<void(QObject* Sender)> handler,
                              const QKeySequence& shortcut) {
  auto* eintrag = new TMenuItem(caption, shortcut, fenster_);
  eintrag->OnClick = [eintrag, handler = std::move(handler)] { handler(eintrag); };
  menu->addAction(eintrag);
  // Attached to the window as well, so that its shortcut lives while the
  // menu is closed.
  fenster_->addAction(eintrag);
  eintraege_.append(eintrag);
  return eintrag;
}

void TMainMenu::Trennlinie(QMenu* menu) { menu->addSeparator(); }

QList<QKeySequence> TMainMenu::Tasten() const {
  QList<QKeySequence> tasten;
  for (const TMenuItem* eintrag : eintraege_)
    if (!eintrag->shortcut().isEmpty()) tasten.append(eintrag->shortcut());
  return tasten;
}

}  // namespace umlautix
