#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "Textdatei.h"

namespace umlautix {
namespace {

using namespace std::chrono_literals;
using Art = TextdateiFehler::Art;

// Short limits, so that a refusal comes quickly; a broken reader is
// stopped by the writer giving up after kNotbremse.
constexpr Lesefristen kFristen{200ms, 1000ms};
constexpr auto kNotbremse = 5s;

std::optional<Art> Fehlerart(const std::string& pfad, std::size_t hoechstens,
                             std::string* text = nullptr, Lesefristen fristen = kFristen) {
  try {
    const std::string gelesen = TextdateiLesen(pfad, hoechstens, fristen);
    if (text) *text = gelesen;
    return std::nullopt;
  } catch (const TextdateiFehler& fehler) {
    return fehler.art();
  }
}

// A named pipe in a folder of its own, and a writer end that the test
// controls. The writer is opened read-write, so it exists from the start
// and the reader never sees an end it did not ask for; it does not block,
// so that a full pipe cannot keep it from ending.
class Pipe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);
    char muster[] = "/tmp/umlautix-pipe-XXXXXX";
    ASSERT_NE(::mkdtemp(muster), nullptr);
    ordner_ = muster;
    pfad_ = ordner_ + "/fifo.txt";
    ASSERT_EQ(::mkfifo(pfad_.c_str(), 0600), 0);
    schreiber_ = ::open(pfad_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(schreiber_, 0);
  }
  void TearDown() override {
    stopp_ = true;
    if (faden_.joinable()) faden_.join();
    if (schreiber_ >= 0) ::close(schreiber_);
    ::unlink(pfad_.c_str());
    ::rmdir(ordner_.c_str());
  }

  // Runs the writer beside the reader; it ends when the test ends, when
  // it returns, or after kNotbremse with the writer closed.
  template <typename Schreiben>
  void Schreiber(Schreiben schreiben) {
    faden_ = std::thread([this, schreiben]() mutable {
      const auto ende = std::chrono::steady_clock::now() + kNotbremse;
      while (!stopp_ && std::chrono::steady_clock::now() < ende && schreiben(schreiber_)) {}
      ::close(schreiber_);
      schreiber_ = -1;
    });
  }

  std::string ordner_, pfad_;
  int schreiber_ = -1;
  std::atomic<bool> stopp_{false};
  std::thread faden_;
};

// The art of the error that opening pfad for reading block by block
// raises; nothing when it opens.
std::optional<Art> LeserFehlerart(const std::string& pfad) {
  try {
    TextdateiLeser leser(pfad, 1 << 20);
    return std::nullopt;
  } catch (const TextdateiFehler& fehler) {
    return fehler.art();
  }
}

// A loop device over an image file that holds text: a block device that a
// reader would gladly take for a document. Needs root, and a kernel that
// gives loop devices.
class Loopgeraet {
 public:
  Loopgeraet() {
    char muster[] = "/tmp/umlautix-abbild-XXXXXX";
    const int fd = ::mkstemp(muster);
    if (fd < 0) {
      grund_ = "no image file";
      return;
    }
    abbild_ = muster;
    std::string text;
    while (text.size() < 65536) text += "Gr\xFC\xDF" "e aus dem Ger\xE4t\r\n";
    text.resize(65536);  // whole sectors
    const bool geschrieben = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!geschrieben) {
      grund_ = "image file not written";
      return;
    }
    // losetup names the device it made; where it makes none, its own
    // message on standard error says why.
    std::FILE* aufruf = ::popen(("losetup --find --show " + abbild_).c_str(), "r");
    if (aufruf == nullptr) {
      grund_ = "losetup cannot be started";
      return;
    }
    char zeile[512];
    std::string ausgabe;
    while (std::fgets(zeile, sizeof zeile, aufruf)) ausgabe += zeile;
    const int status = ::pclose(aufruf);
    while (!ausgabe.empty() && ausgabe.back() == '\n') ausgabe.pop_back();
    if (ausgabe.rfind("/dev/", 0) == 0)
      pfad_ = ausgabe;
    else
      grund_ = "losetup ended with status " + std::to_string(status) + ", see its message";
  }
  ~Loopgeraet() {
    if (!pfad_.empty()) (void)!std::system(("losetup --detach " + pfad_).c_str());
    if (!abbild_.empty()) ::unlink(abbild_.c_str());
  }
  Loopgeraet(const Loopgeraet&) = delete;
  Loopgeraet& operator=(const Loopgeraet&) = delete;
  const std::string& Pfad() const { return pfad_; }
  const std::string& Grund() const { return grund_; }

 private:
  std::string abbild_, pfad_, grund_;
};

TEST(Geraete, AreRefusedWithoutBeingRead) {
  for (const char* geraet : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
    EXPECT_EQ(Fehlerart(geraet, 1 << 20), Art::Geraet) << geraet;
    EXPECT_EQ(LeserFehlerart(geraet), Art::Geraet) << geraet;
  }
  // Last: a block device, which needs root and a loop device.
  if (::geteuid() != 0) GTEST_SKIP() << "block device rows need root (losetup)";
  const Loopgeraet block;
  if (block.Pfad().empty()) GTEST_SKIP() << "no loop device to be had: " << block.Grund();
  struct stat st {};
  ASSERT_EQ(::stat(block.Pfad().c_str(), &st), 0);
  ASSERT_TRUE(S_ISBLK(st.st_mode)) << block.Pfad();
  EXPECT_EQ(Fehlerart(block.Pfad(), 1 << 20), Art::Geraet) << block.Pfad();
  EXPECT_EQ(LeserFehlerart(block.Pfad()), Art::Geraet) << block.Pfad();
}

TEST_F(Pipe, WriterThatStaysSilentIsGivenUpAfterThePause) {
  // The writer exists but never writes; the reader must not wait for it,
  // neither for ever nor for all the time a text may take.
  Schreiber([](int) {
    std::this_thread::sleep_for(10ms);
    return true;
  });
  constexpr Lesefristen kLangeGesamtzeit{200ms, 4000ms};
  const auto anfang = std::chrono::steady_clock::now();
  EXPECT_EQ(Fehlerart(pfad_, 1 << 20, nullptr, kLangeGesamtzeit), Art::KeineDaten);
  const auto dauer =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - anfang);
  EXPECT_LT(dauer.count(), (kLangeGesamtzeit.gesamt / 2).count()) << "ms";
}

TEST_F(Pipe, WriterThatTricklesIsGivenUpAfterTheTotalTime) {
  // Each byte comes well within the pause, but the text never ends.
  Schreiber([](int fd) {
    std::this_thread::sleep_for(50ms);
    return ::write(fd, "a", 1) == 1;
  });
  EXPECT_EQ(Fehlerart(pfad_, 1 << 20), Art::KeineDaten);
}

TEST_F(Pipe, WriterThatNeverStopsEndsInTheCapacityError) {
  Schreiber([](int fd) {
    const std::string block(4096, 'x');
    if (::write(fd, block.data(), block.size()) > 0) return true;
    std::this_thread::sleep_for(1ms);  // full
    return errno == EAGAIN;
  });
  EXPECT_EQ(Fehlerart(pfad_, 100000), Art::Kapazitaet);
}

TEST_F(Pipe, DataThatArrivesInPiecesAndEndsIsTheText) {
  int schritt = 0;
  Schreiber([schritt](int fd) mutable {
    std::this_thread::sleep_for(50ms);
    const char* teile[] = {"eins\n", "zwei\r", "drei"};
    if (schritt == 3) return false;  // closing the writer ends the text
    const std::string teil = teile[schritt++];
    return ::write(fd, teil.data(), teil.size()) == static_cast<ssize_t>(teil.size());
  });
  std::string text;
  EXPECT_EQ(Fehlerart(pfad_, 1 << 20, &text), std::nullopt);
  EXPECT_EQ(text, "eins\r\nzwei\r\ndrei");
}

TEST_F(Pipe, WithoutAWriterIsAnEmptyText) {
  ::close(schreiber_);
  schreiber_ = -1;
  std::string text = "unverändert";
  EXPECT_EQ(Fehlerart(pfad_, 1 << 20, &text), std::nullopt);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace umlautix
