#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace umlautix {

enum DialogOption : unsigned {
  ofHideReadOnly = 1u << 0,
  ofNoChangeDir = 1u << 1,
  ofPathMustExist = 1u << 2,
  ofFileMustExist = 1u << 3,
  ofEnableSizing = 1u << 4,
  ofOverwritePrompt = 1u << 5,
};

// The open dialog. Its settings and its last result live here between runs;
// Execute shows the dialog through the program's dialog seam.
class TOpenDialog {
 public:
  virtual ~TOpenDialog() = default;

  QString FileName;
  QString Filter;       // "Beschreibung|*.a;*.b|..."
  int FilterIndex = 1;  // counted from 1
  QString DefaultExt;
  QString Title;
  unsigned Options = 0;
  // Called during a run whenever the user picks another file type.
  std::function<void()> OnTypeChange;

  virtual bool Execute();
};

class TSaveDialog : public TOpenDialog {
 public:
  bool Execute() override;
};

// The font dialog: face, size and style in Font, the colour and the script
// beside it, since a Qt font carries neither.
class TFontDialog {
 public:
  QFont Font;
  QColor Color;
  QFontDatabase::WritingSystem Schriftsystem = QFontDatabase::Any;
  bool Execute();
};

// The print dialog. It keeps the printer with the settings chosen last, so
// that the next run shows them again.
class TPrintDialog {
 public:
  TPrintDialog();
  ~TPrintDialog();
  TPrintDialog(const TPrintDialog&) = delete;
  TPrintDialog& operator=(const TPrintDialog&) = delete;

  // Set up from the system's default printer when first needed.
  QPrinter& Drucker();
  // On confirmation the printer holds the choice. Throws when no printer
  // can be set up, or when a job on it is still open.
  bool Execute();

 private:
  std::unique_ptr<QPrinter> drucker_;
};

}  // namespace umlautix
