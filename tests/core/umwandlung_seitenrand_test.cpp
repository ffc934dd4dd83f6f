// Umwandeln must read exactly the bytes of its input view: nothing before its
// first byte and nothing after its last one, even though the kernels like to
// load whole words and vectors. Reading one byte too far gives the right
// result almost everywhere, so the input is put right next to a page that
// cannot be touched, where such a read faults.
//
// This file is built once per code path (see tests/CMakeLists.txt): as
// shipped, which takes AVX2 where the processor has it and SSE2 otherwise,
// with AVX2 switched off, and with all vector code switched off.

#include "Umwandlung.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "weise_referenz.h"

namespace umlautix {
namespace {

// Three pages; only the middle one can be read, its neighbours cannot be
// touched at all.
class GuardedPage {
 public:
  GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 3 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error(std::string("mmap: ") + std::strerror(errno));
    base_ = static_cast<char*>(p);
  }
  ~GuardedPage() { munmap(base_, 3 * size_); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  std::size_t size() const { return size_; }

  // Copies `text` into the readable page, starting at `offset`, and leaves the
  // page read-only so that a write into the input faults as well.
  std::string_view place(const std::string& text, std::size_t offset) {
    char* page = base_ + size_;
    protect(page, PROT_READ | PROT_WRITE);
    std::memcpy(page + offset, text.data(), text.size());
    protect(page, PROT_READ);
    return {page + offset, text.size()};
  }

 private:
  void protect(char* page, int mode) {
    if (mprotect(page, size_, mode) != 0)
      throw std::runtime_error(std::string("mprotect: ") + std::strerror(errno));
  }

  std::size_t size_;
  char* base_ = nullptr;
};

// A fault inside Umwandeln becomes a test failure that names the case and
// where the stray access went, instead of a crash of the whole executable.
sigjmp_buf* faultReturn = nullptr;
const void* volatile faultAddress = nullptr;

void onFault(int, siginfo_t* info, void*) {
  faultAddress = info->si_addr;
  siglongjmp(*faultReturn, 1);
}

// Returns false and sets `fault` if the conversion touched memory outside the
// readable page.
bool convertGuarded(std::string_view text, const Folge& liste, const Umwandlungsweise& weise,
                    std::string& result, const void*& fault) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &previous);
  sigjmp_buf here;
  faultReturn = &here;
  volatile bool ok = false;
  if (sigsetjmp(here, 1) == 0) {
    if (weise.utf8 || weise.undBleibt)
      Umwandeln(text, liste, weise, result, 0);
    else
      result = Umwandeln(text, liste);
    ok = true;
  } else {
    fault = faultAddress;
  }
  sigaction(SIGSEGV, &previous, nullptr);
  faultReturn = nullptr;
  return ok;
}

// Dense with everything the kernels look at: characters to replace, complete
// and cut-off references, lone '&' and ';'. In UTF-8 also a lead byte alone
// and twice, and other characters; cut anywhere, the text may end inside one.
std::string plainSample(bool utf8) {
  const std::string piece =
      "Gr\xFC\xDF" "e & K\xFCsse <b>\"\xC4\xD6\xDC\xE4\xF6\xDF\"</b> &au &amp x;& &nbsp; ";
  std::string s;
  while (s.size() < 1200)
    s += utf8 ? testhilfe::Latin1NachUtf8(piece) + "\xC3\xC3\xA4\xC3 \xE2\x82\xAC\xC3" : piece;
  return s;
}

// For the way back: text as the way there writes it, so that nearly every
// sixth byte starts a reference.
std::string referenceSample(bool utf8) {
  std::string s;
  Umwandeln(plainSample(utf8), HinMitKlammerFolge, Umwandlungsweise{utf8, nullptr}, s, 0);
  return s;
}

enum class Placement { EndsAtPageEnd, StartsAtPageStart };

struct Case {
  const char* name;
  const Folge* liste;
  Placement placement;
  Umwandlungsweise weise;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class PageEdge : public ::testing::TestWithParam<Case> {};

TEST_P(PageEdge, NoByteOutsideTheInputIsTouched) {
  const Case& c = GetParam();
  const std::string sample =
      c.liste == &RueckFolge ? referenceSample(c.weise.utf8) : plainSample(c.weise.utf8);
  GuardedPage page;
  constexpr std::size_t longest = 400;
  ASSERT_LE(longest, page.size());
  ASSERT_LE(longest, sample.size());

  for (std::size_t length = 0; length <= longest; ++length) {
    // Every length ends the text at a different place in the sample, so the
    // last bytes meet every kind of reference and near-reference.
    const std::string text = sample.substr(0, length);
    const std::size_t offset =
        c.placement == Placement::EndsAtPageEnd ? page.size() - length : 0;
    const std::string_view input = page.place(text, offset);

    std::string result;
    const void* fault = nullptr;
    ASSERT_TRUE(convertGuarded(input, *c.liste, c.weise, result, fault))
        << "length " << length << ": access at "
        << (static_cast<const char*>(fault) - input.data())
        << " bytes from the start of the input";
    ASSERT_EQ(result, testhilfe::Erwartet(text, *c.liste, c.weise)) << "length " << length;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Umwandlung, PageEdge,
    ::testing::Values(
        Case{"HinOhneKlammerEndsAtPageEnd", &HinOhneKlammerFolge, Placement::EndsAtPageEnd},
        Case{"HinMitKlammerEndsAtPageEnd", &HinMitKlammerFolge, Placement::EndsAtPageEnd},
        Case{"RueckEndsAtPageEnd", &RueckFolge, Placement::EndsAtPageEnd},
        Case{"HinOhneKlammerStartsAtPageStart", &HinOhneKlammerFolge,
             Placement::StartsAtPageStart},
        Case{"HinMitKlammerStartsAtPageStart", &HinMitKlammerFolge,
             Placement::StartsAtPageStart},
        Case{"RueckStartsAtPageStart", &RueckFolge, Placement::StartsAtPageStart},
        // The filter's ways: UTF-8, and an '&' that stays by a rule that
        // itself reads only inside the text.
        Case{"HinOhneKlammerUtf8EndsAtPageEnd", &HinOhneKlammerFolge, Placement::EndsAtPageEnd,
             {true, nullptr}},
        Case{"HinMitKlammerUtf8StartsAtPageStart", &HinMitKlammerFolge, Placement::StartsAtPageStart,
             {true, nullptr}},
        Case{"HinOhneKlammerBleibtEndsAtPageEnd", &HinOhneKlammerFolge, Placement::EndsAtPageEnd,
             {false, testhilfe::AmpOderNbspBleibt}},
        Case{"HinMitKlammerUtf8BleibtEndsAtPageEnd", &HinMitKlammerFolge, Placement::EndsAtPageEnd,
             {true, testhilfe::AmpOderNbspBleibt}},
        Case{"HinOhneKlammerUtf8BleibtStartsAtPageStart", &HinOhneKlammerFolge,
             Placement::StartsAtPageStart, {true, testhilfe::AmpOderNbspBleibt}},
        Case{"RueckUtf8EndsAtPageEnd", &RueckFolge, Placement::EndsAtPageEnd, {true, nullptr}},
        Case{"RueckUtf8StartsAtPageStart", &RueckFolge, Placement::StartsAtPageStart, {true, nullptr}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace umlautix
