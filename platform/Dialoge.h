#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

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

// The font dialog: face, size, style and script in Font, the colour beside it.
class TFontDialog {
 public:
  QFont Font;
  QColor Color;
  bool Execute();
};

class TPrintDialog {
 public:
  bool Execute();
};

}  // namespace umlautix
