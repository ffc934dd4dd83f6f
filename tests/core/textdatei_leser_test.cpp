/*
 * Checks TextdateiLeser against TextdateiLesen, which reads a file at once. BlockweiseLesen first
 * lets the reader count the file in blocks with Zaehlen, then gathers the text in blocks with
 * Weiter until each returns false. Parameterised cases cover LF, lone CR and CR LF line breaks,
 * which come out as CR LF, and a limit that applies to both the raw file and the converted text.
 * Further tests check the reported size, the behaviour at the end, and opening errors reported as
 * Art::Oeffnen with the system error number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Textdatei.h"

namespace umlautix {
namespace {

namespace fs = std::filesystem;
using Art = TextdateiFehler::Art;

// Writes the bytes to a new file made by mkstemp and removes it on destruction. The descriptor is
// closed at once and the file is rewritten by name.
class Datei {
 public:
  explicit Datei(const std::string& bytes) {
    std::string muster = (fs::temp_directory_path() / "leser-XXXXXX").string();
    const int fd = ::mkstemp(muster.data());
    ::close(fd);
    pfad_ = muster;
    std::ofstream(pfad_, std::ios::binary) << bytes;
  }
  ~Datei() { fs::remove(pfad_); }
  const std::string& Pfad() const { return pfad_; }

 private:
  std::string pfad_;
};

std::string BlockweiseLesen(const std::string& pfad, std::size_t block, std::size_t hoechstens) {
  TextdateiLeser leser(pfad, hoechstens);
  // Both loops have empty bodies: Zaehlen and Weiter do the work and return false once the file is
  // done, and text gathers every block.
  while (leser.Zaehlen(block)) {
  }
  std::string text;
  while (leser.Weiter(text, block)) {
  }
  return text;
}

std::string AlleBytewerte() {
  std::string s;
  // All 256 byte values, NUL, LF and CR included.
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

struct Fall {
  const char* name;
  std::string bytes;
};

class LeserGleichLesen : public ::testing::TestWithParam<Fall> {};

// Whatever the block size, and wherever a block ends (between CR and LF
// above all), the blocks together are what reading the file at once gives.
TEST_P(LeserGleichLesen, InJederBlockgroesse) {
  const Datei datei(GetParam().bytes);
  const std::string erwartet = TextdateiLesen(datei.Pfad(), 1 << 20);
  // Blocks of 1 to 5 bytes put a block end at every position, including between CR and LF.
  for (const std::size_t block : {1, 2, 3, 5, 64, 4096}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(BlockweiseLesen(datei.Pfad(), block, 1 << 20), erwartet);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Zeilenumbrueche, LeserGleichLesen,
    ::testing::Values(Fall{"leer", ""}, Fall{"crlf", "eins\r\nzwei\r\n"},
                      Fall{"lf", "eins\nzwei\n\ndrei"}, Fall{"cr", "eins\rzwei\r\rdrei\r"},
                      Fall{"lf_cr", "a\n\rb\r\n\n\r\r\nc"}, Fall{"nur_umbrueche", "\r\n\r\r\n\n\n\r"},
                      Fall{"alle_bytes", AlleBytewerte() + AlleBytewerte()},
                      Fall{"lang_ohne_umbruch", std::string(10000, 'x') + "\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextdateiLeser, MeldetGroesseUndEnde) {
  const Datei datei("ab\ncd");
  TextdateiLeser leser(datei.Pfad(), 100);
  // The size is that of the file as it is, 5 bytes, not the 6 of the converted text.
  EXPECT_EQ(leser.Groesse(), 5u);
  std::string text;
  EXPECT_TRUE(leser.Weiter(text, 100));
  EXPECT_EQ(text, "ab\r\ncd");
  // At the end, Weiter returns false and leaves text as it was.
  EXPECT_FALSE(leser.Weiter(text, 100));
  EXPECT_EQ(text, "ab\r\ncd");
}

std::string Zeilen(int anzahl, const std::string& zeile) {
  std::string text;
  for (int i = 0; i < anzahl; ++i) text += zeile;
  return text;
}

struct Grenzfall {
  const char* name;
  std::string bytes;
  std::size_t hoechstens;
  bool zuGross;
};

// Lets gtest name a case by its name instead of dumping its bytes.
void PrintTo(const Grenzfall& fall, std::ostream* os) { *os << fall.name; }

class LeserGrenze : public ::testing::TestWithParam<Grenzfall> {};

// The limit holds for the file as it is and for the text once its line
// breaks are CR LF, exactly as for reading at once. A file that is too
// large either way is refused when it is opened or counted, before any
// block is read.
TEST_P(LeserGrenze, WieLesenAufEinmal) {
  const Grenzfall& fall = GetParam();
  const Datei datei(fall.bytes);
  if (!fall.zuGross) {
    EXPECT_EQ(BlockweiseLesen(datei.Pfad(), 2, fall.hoechstens),
              TextdateiLesen(datei.Pfad(), fall.hoechstens));
    return;
  }
  // 1 << 20 takes the whole file in one block.
  for (const std::size_t block : {1, 3, 4096, 1 << 20}) {
    try {
      TextdateiLeser leser(datei.Pfad(), fall.hoechstens);
      while (leser.Zaehlen(block)) {
      }
      ADD_FAILURE() << "counted without an error in blocks of " << block;
    } catch (const TextdateiFehler& fehler) {
      EXPECT_EQ(fehler.art(), Art::Kapazitaet);
    }
  }
  EXPECT_THROW(TextdateiLesen(datei.Pfad(), fall.hoechstens), TextdateiFehler);
}

// Worked limits at 4: "ab\nc" has 4 bytes but becomes "ab\r\nc", 5, so it is too large, while
// "\r\n\r" becomes "\r\n\r\n", exactly 4. 100000 lines of 11 bytes are 1100000 bytes, but 1200000
// once LF becomes CR LF, which is over 1150000.
INSTANTIATE_TEST_SUITE_P(
    Kapazitaet, LeserGrenze,
    ::testing::Values(Grenzfall{"genau_passend", "abcd", 4, false},
                      Grenzfall{"datei_zu_gross", "abcde", 4, true},
                      Grenzfall{"crlf_genau_passend", "a\r\nb", 4, false},
                      Grenzfall{"lf_wird_zu_gross", "ab\nc", 4, true},
                      Grenzfall{"cr_am_ende_wird_zu_gross", "abc\r", 4, true},
                      Grenzfall{"cr_lf_cr_genau_passend", "\r\n\r", 4, false},
                      Grenzfall{"lf_cr_wird_zu_gross", "a\n\r", 4, true},
                      Grenzfall{"lange_datei_passt", Zeilen(100000, "eine Zeile\r\n"), 1200000, false},
                      Grenzfall{"lange_datei_lf_zu_gross", Zeilen(100000, "eine Zeile\n"), 1150000, true},
                      Grenzfall{"lange_datei_cr_passt", Zeilen(100000, "eine Zeile\r"), 1200000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextdateiLeser, OeffnenScheitertWieLesen) {
  const fs::path fehlt = fs::temp_directory_path() / "leser-gibt-es-nicht";
  try {
    TextdateiLeser leser(fehlt.string(), 100);
    ADD_FAILURE() << "a missing file opened";
  } catch (const TextdateiFehler& fehler) {
    EXPECT_EQ(fehler.art(), Art::Oeffnen);
    EXPECT_EQ(fehler.Fehlernummer(), ENOENT);
  }
  try {
    // The temporary folder exists but is a directory, so opening it gives EISDIR.
    TextdateiLeser leser(fs::temp_directory_path().string(), 100);
    ADD_FAILURE() << "a folder opened";
  } catch (const TextdateiFehler& fehler) {
    EXPECT_EQ(fehler.art(), Art::Oeffnen);
    EXPECT_EQ(fehler.Fehlernummer(), EISDIR);
  }
}

}  // namespace
}  // namespace umlautix
