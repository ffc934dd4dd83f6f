#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;
class QPushButton;

namespace umlautix {

// Work on a large document, done on the user-interface thread in steps
// with the event loop running between them, so that the windows repaint.
// As under a blocking window, no window of the program takes input
// meanwhile (the progress dialog's mouse clicks apart) and no handler
// starts; keys typed meanwhile are dropped, Escape cancels. The wait
// cursor shows at once; a progress dialog with "Abbrechen" only once the
// work has lasted about half a second.
class LangeArbeit {
 public:
  explicit LangeArbeit(const QString& text);
  ~LangeArbeit();
  LangeArbeit(const LangeArbeit&) = delete;
  LangeArbeit& operator=(const LangeArbeit&) = delete;

  // The share of the progress bar the next steps fill, from 0 to 1.
  void SetAbschnitt(double von, double bis);
  // Reports erledigt of gesamt within the current share and lets the
  // event loop run. False once the user has cancelled.
  bool Schritt(qint64 erledigt, qint64 gesamt);
  bool Abgebrochen() const;

  // Whether a long piece of work is running just now.
  static bool Laeuft();
  // The program ends: the running work stops at its next step, as a
  // cancel stops it, and is not finished.
  static void Aufgeben();
  // Adds a paragraph to the progress dialog's text and shows the dialog.
  static void Hinweisen(const QString& absatz);
  // The progress dialog of the running work, shown or not yet; null when
  // none runs.
  static QProgressDialog* Dialog();

 private:
  class Sperre;
  std::unique_ptr<QProgressDialog> dialog_;
  QPushButton* abbrechen_ = nullptr;  // owned by the dialog
  std::unique_ptr<Sperre> sperre_;
  double von_ = 0;
  double bis_ = 1;
};

}  // namespace umlautix
