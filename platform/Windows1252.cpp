#include "Windows1252.h"

#include <array>

namespace umlautix {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr std::array<char16_t, 32> kObereSteuerzeichen = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte for a character, or -1 when Windows-1252 has no code for it.
int ByteFuer(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kObereSteuerzeichen[static_cast<size_t>(i)] == c) return 0x80 + i;
  return -1;
}

}  // namespace

int Windows1252Code(QChar c) { return ByteFuer(c.unicode()); }

QString AusWindows1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  QChar* const anfang = out;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      *out++ = u'\n';
      if (i + 1 < n && bytes[i + 1] == '\n') ++i;
    } else if (b >= 0x80 && b < 0xA0) {
      *out++ = QChar(kObereSteuerzeichen[b - 0x80u]);
    } else {
      *out++ = QChar(b);
    }
  }
  text.truncate(out - anfang);
  return text;
}

std::string NachWindows1252(QStringView text) {
  const qsizetype umbrueche =
      text.count(QChar::ParagraphSeparator) + text.count(QChar(u'\n'));
  std::string bytes(static_cast<size_t>(text.size() + umbrueche), '\0');
  char* out = bytes.data();
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 && u != u'\n') {
      *out++ = static_cast<char>(u);
    } else if (u == QChar::ParagraphSeparator || u == u'\n') {
      *out++ = '\r';
      *out++ = '\n';
    } else {
      const int b = ByteFuer(u);
      *out++ = b < 0 ? '?' : static_cast<char>(b);
    }
  }
  return bytes;
}

QString NurWindows1252(QString text) {
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      c = u'\n';
    else if (!InWindows1252(c))
      c = u'?';
  }
  return text;
}

}  // namespace umlautix
