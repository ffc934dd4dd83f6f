#pragma once

#include <QFont>

class QCoreApplication;

namespace umlautix {

// Qt's own texts (dialog buttons, key names such as "Strg+O", the file,
// font and print dialogs) in German, whatever the system's locale.
// Returns false when Qt's German translation is not installed.
bool DeutschLaden(QCoreApplication& app);

// The window font: a sans face at 11 pixels, standing in for the classic
// 8 point dialog font for which the windows' sizes were drawn.
QFont FensterSchrift();

// The large serif of the exclamation mark in the warning windows.
QFont WarnzeichenSchrift();

}  // namespace umlautix
