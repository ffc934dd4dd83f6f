#pragma once

class QCoreApplication;

namespace umlautix {

// Qt's own texts (dialog buttons, key names such as "Strg+O", the file,
// font and print dialogs) in German, whatever the system's locale.
// Returns false when Qt's German translation is not installed.
bool DeutschLaden(QCoreApplication& app);

}  // namespace umlautix
