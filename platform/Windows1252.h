#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace umlautix {

// The document is held as Windows-1252 bytes; Qt's widgets speak UTF-16.
// The functions below are the only crossing between the two worlds.
// Every one of the 256 byte values maps to a distinct character and back,
// including the five codes that Windows-1252 leaves undefined (they map to
// the C1 control characters of the same value).

// Code points of the bytes 0x80..0x9F; the undefined ones map to themselves.
inline constexpr std::array<char16_t, 32> kObereSteuerzeichen = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character one byte stands for.
constexpr char16_t Windows1252Zeichen(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kObereSteuerzeichen[b - 0x80u] : char16_t{b};
}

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
