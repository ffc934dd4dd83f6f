#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <functional>

class QMainWindow;

namespace umlautix {

// A menu item. Its caption is stored as the program writes captions:
// "&x" marks the accelerator, "&&" shows one "&".
class TMenuItem : public QAction {
  Q_OBJECT

 public:
  TMenuItem(const QString& caption, const QKeySequence& shortcut, QObject* eltern);

  std::function<void()> OnClick;

  // The item's click started from code: runs the handler within the
  // handler that calls it.
  void Click();
};

// The menu bar of the main window.
class TMainMenu {
 public:
  explicit TMainMenu(QMainWindow* fenster);

  QMenu* Menu(const QString& caption);
  // The handler gets the item as its sender.
  TMenuItem* Eintrag(QMenu* menu, const QString& caption,
                     std::function<void(QObject* Sender)> handler,
                     const QKeySequence& shortcut = {});
  void Trennlinie(QMenu* menu);

  // Every shortcut of the menu, for the text field to leave alone.
  QList<QKeySequence> Tasten() const;

 private:
  QMainWindow* fenster_;
  QList<TMenuItem*> eintraege_;
};

}  // namespace umlautix
