#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

namespace umlautix {

// Where a window appears the first time it is shown. Later showings leave
// it where it was last, also where the user moved it.
enum class Platz { BildschirmMitte, UeberHauptfenster, Fest };

// A top-level window of the program. Created once, hidden when closed, never
// destroyed before the program ends. Sizes are outer sizes, frame included;
// the controls stand at fixed places in the client area below the menu bar.
class TForm : public QMainWindow {
  Q_OBJECT

 public:
  TForm(const QString& caption, QSize aussen, Platz platz, QPoint fest = {});
  ~TForm() override;

  // The first window created is the main window.
  static TForm* Hauptfenster();

  // The client area; controls are placed on it at absolute positions.
  QWidget* Client() const { return client_; }

  // Visible, restored and in front; the first time at its designed place.
  void Show();
  // Hides a secondary window; on the main window runs the close query and,
  // when it consents, ends the program.
  void Close();
  // Runs the close query through the dispatch; true when it consents.
  bool Schliessabfrage();
  // Ends the event loop without asking; no window comes back meanwhile.
  static void OhneFrageBeenden();

  // A blocking window that is closed through its frame returns to the main
  // window without any button's work.
  void SetBlockierend(bool blockierend) { blockierend_ = blockierend; }
  // The outer size is also the minimum and the maximum.
  void SetFesteGroesse(bool fest);

  QSize Aussengroesse() const { return aussen_; }

  // The close query of the main window; CanClose comes in true.
  std::function<void(bool& CanClose)> OnCloseQuery;
  // Whether the main window holds nothing that ending the program would
  // lose; asked when the desktop session ends while long work runs.
  std::function<bool()> NichtsZuVerlieren;
  // Runs whenever the window is hidden by the program or through its frame.
  std::function<void()> OnHide;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void GroesseAnwenden();
  QPoint ErsterPlatz() const;

  QWidget* client_;
  QSize aussen_;
  Platz platz_;
  QPoint fest_;
  bool blockierend_ = false;
  bool festeGroesse_ = false;
  bool schonGezeigt_ = false;
  // Set by a close through the frame, taken by the hiding that follows.
  bool durchRahmen_ = false;
};

// The primary screen's area; a common screen size where the platform has
// no screen.
QRect Bildschirmflaeche();
// The top left corner of an outer size `aussen` centred on `bezug`, kept
// out of negative coordinates.
QPoint MittigAuf(const QRect& bezug, QSize aussen);

// The window discipline: a blocking window stands over the disabled main
// window until one of these two steps gives the main window back.

// Shows the window and disables the main window; the answer comes later
// through one of the window's buttons.
void BlockierendesFensterOeffnen(TForm& fenster);
// Return to the main window: closes the window, shows the main window and
// enables it.
void ZumHauptfensterZurueck(TForm& fenster);
// Closes the window and enables the main window without showing it again,
// as the save prompts' buttons do.
void HauptfensterFreigeben(TForm& fenster);

}  // namespace umlautix
