#include "QtDialoge.h"

#include <QFontDialog>

#include "Dialoge.h"

namespace umlautix {

bool SchriftDialogAusfuehren(TFontDialog& dialog) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, dialog.Font);
  if (ok) dialog.Font = font;
  return ok;
}

}  // namespace umlautix
