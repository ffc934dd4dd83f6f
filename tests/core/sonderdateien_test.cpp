#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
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
                             std::string* text = nullptr) {
  try {
    const std::string gelesen = TextdateiLesen(pfad, hoechstens, kFristen);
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

TEST(Geraete, AreRefusedWithoutBeingRead) {
  for (const char* geraet : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
    EXPECT_EQ(Fehlerart(geraet, 1 << 20), Art::Geraet) << geraet;
  }
}

TEST_F(Pipe, WriterThatStaysSilentIsGivenUpAfterThePause) {
  // The writer exists but never writes; the reader must not wait for it.
  Schreiber([](int) {
    std::this_thread::sleep_for(10ms);
    return true;
  });
  EXPECT_EQ(Fehlerart(pfad_, 1 << 20), Art::KeineDaten);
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
