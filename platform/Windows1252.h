#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace umlautix {

// The document is held as Windows-1252 bytes; Qt's widgets speak UTF-16.
// These two functions are the only crossing between the two worlds.
// Every one of the 256 byte values maps to a distinct character and back,
// including the five codes that Windows-1252 leaves undefined (they map to
// the C1 control characters of the same value).

// Bytes to text. CR LF, lone CR and lone LF become "\n"; the editor turns
// each "\n" into a line break of its own.
QString AusWindows1252(std::string_view bytes);

// Text to bytes. A paragraph separator (the editor's line break) becomes
// CR LF, "\n" likewise; a character without a Windows-1252 code becomes "?".
std::string NachWindows1252(QStringView text);

// The character's Windows-1252 code, or -1 when it has none.
int Windows1252Code(QChar c);

inline bool InWindows1252(QChar c) { return Windows1252Code(c) >= 0; }

// Every character without a Windows-1252 code replaced by "?"; line and
// paragraph separators become "\n" so that they turn into real line breaks.
QString NurWindows1252(QString text);

}  // namespace umlautix
