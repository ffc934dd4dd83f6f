/*
 * Checks the Windows-1252 conversions: AusWindows1252 against Qt's own windows-1252 decoder for
 * each byte, the round trip back through NachWindows1252, line breaks written as CRLF, and
 * characters outside the code page replaced by "?". The last test puts every byte through a TMemo
 * as well. CR and LF are left out of the byte sets because they do not round-trip unchanged; they
 * come back as CRLF.
 */
#include <gtest/gtest.h>

#include <QStringDecoder>

#include "TMemo.h"
#include "Windows1252.h"

namespace umlautix {
namespace {

// The 254 byte values other than CR and LF, in ascending order.
std::string AlleBytesOhneZeilenumbruch() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  return bytes;
}

TEST(Windows1252, AgreesWithQtsCodecOnEveryDefinedByte) {
  QStringDecoder qt("windows-1252");
  // An unknown encoding name gives an invalid decoder, and the comparison would be meaningless.
  ASSERT_TRUE(qt.isValid());
  for (int b = 0; b < 256; ++b) {
    if (b == '\r' || b == '\n') continue;
    const char byte = static_cast<char>(b);
    const QString unsere = AusWindows1252(std::string_view(&byte, 1));
    const QString vonQt = qt.decode(QByteArrayView(&byte, 1));
    EXPECT_EQ(unsere, vonQt) << "byte " << b;
  }
}

TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
  const std::string bytes = AlleBytesOhneZeilenumbruch();
  EXPECT_EQ(NachWindows1252(AusWindows1252(bytes)), bytes);
}

TEST(Windows1252, LineBreaksBecomeCrLf) {
  EXPECT_EQ(NachWindows1252(AusWindows1252("a\r\nb\rc\nd")), "a\r\nb\r\nc\r\nd");
  // The paragraph separator U+2029 also becomes CRLF.
  EXPECT_EQ(NachWindows1252(QString::fromUtf16(u"x\u2029y")), "x\r\ny");
  // Text made of little else than line breaks outgrows the first buffer.
  std::string erwartet;
  for (int i = 0; i < 1000; ++i) erwartet += "abcdefghi\r\n\r\n\r\n";
  QString viele;
  for (int i = 0; i < 1000; ++i) viele += QString::fromUtf16(u"abcdefghi\u2029\u2029\n");
  // Every U+2029 and LF grows from one character to two bytes, so the output is well over the
  // input's length.
  EXPECT_EQ(NachWindows1252(viele), erwartet);
}

TEST(Windows1252, CharactersOutsideBecomeQuestionMarks) {
  // The euro sign is in Windows-1252 and is kept; U+0100, U+4E2D and U+0080 are not, and each
  // becomes "?".
  EXPECT_EQ(NurWindows1252(QString::fromUtf16(u"a\u0100\u20AC\u4E2D\u0080")), QString::fromUtf16(u"a?\u20AC??"));
  EXPECT_EQ(NachWindows1252(QString::fromUtf16(u"\u0100")), "?");
}

TEST(Windows1252, EveryByteSurvivesTheTextField) {
  // Including NUL and the no-break space, which a plain-text read would
  // turn into a blank.
  TMemo feld;
  const std::string bytes = AlleBytesOhneZeilenumbruch() + "\r\nzweite\xA0Zeile\r\n";
  feld.ErsetzeGanzenText(bytes);
  EXPECT_EQ(feld.GanzerText(), bytes);
  EXPECT_EQ(feld.TextLaenge(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace
}  // namespace umlautix
