/*
 * Converts between Windows-1252 bytes and Qt's UTF-16 text, one character per byte except at line
 * ends. Decoding collapses CR LF and a lone CR into "\n". Encoding widens "\n" and paragraph
 * separators into CR LF and replaces characters without a code by "?". On SSE2 builds it copies
 * runs of plain ASCII eight at a time before taking the per-character path.
 */
#include "Windows1252.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace umlautix {
namespace {

// Byte for a character, or -1 when Windows-1252 has no code for it.
int ByteFuer(char16_t c) {
  // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point; any other character is
  // searched among the 32 codes for 0x80..0x9F.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kObereSteuerzeichen[static_cast<size_t>(i)] == c) return 0x80 + i;
  return -1;
}

}  // namespace

int Windows1252Code(QChar c) { return ByteFuer(c.unicode()); }

QString AusWindows1252(std::string_view bytes) {
  // Sized for one character per byte; each CR LF pair shrinks the output by one, which is why the
  // result is truncated to what was written.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  QChar* const anfang = out;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      *out++ = u'\n';
      // A CR swallows the LF right after it; a lone LF falls through to the table, which maps it
      // to itself.
      if (i + 1 < n && bytes[i + 1] == '\n') ++i;
    } else {
      *out++ = QChar(Windows1252Zeichen(b));
    }
  }
  text.truncate(out - anfang);
  return text;
}

std::string NachWindows1252(QStringView text) {
  const char16_t* ein = text.utf16();
  const size_t n = static_cast<size_t>(text.size());
  // Line breaks grow by one byte each; the reserve covers ordinary text,
  // and the buffer grows when it does not.
  std::string bytes(n + n / 16 + 16, '\0');
  size_t aus = 0;
  size_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    // Runs of plain ASCII, eight characters at a time.
    const __m128i hochMaske = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zeilenende = _mm_set1_epi16('\n');
    const __m128i null = _mm_setzero_si128();
    while (i + 8 <= n && aus + 8 <= bytes.size()) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ein + i));
      // A lane is plain when no bit at 0x80 or above is set and it is not a line feed, which needs
      // two bytes; a single such lane ends the run.
      const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, hochMaske), null);
      const __m128i einfach = _mm_andnot_si128(_mm_cmpeq_epi16(v, zeilenende), ascii);
      if (_mm_movemask_epi8(einfach) != 0xFFFF) break;
      // The saturating pack narrows the eight lanes to bytes, and only the low eight bytes are
      // stored.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes.data() + aus), _mm_packus_epi16(v, v));
      i += 8;
      aus += 8;
    }
    if (i >= n) break;
#endif
    // Each character writes at most two bytes, so growing here keeps both writes below it in
    // range.
    if (aus + 2 > bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + 16);
    const char16_t u = ein[i++];
    if (u == QChar::ParagraphSeparator || u == u'\n') {
      bytes[aus++] = '\r';
      bytes[aus++] = '\n';
    } else {
      const int b = ByteFuer(u);
      bytes[aus++] = b < 0 ? '?' : static_cast<char>(b);
    }
  }
  bytes.resize(aus);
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
