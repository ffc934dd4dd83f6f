#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace umlautix::cli {

void Parallel(std::size_t anzahl, unsigned faeden, const std::function<Bericht(std::size_t)>& arbeit,
              const std::function<void(Bericht&)>& melden, std::size_t vorlauf) {
  Parallel([anzahl](std::size_t i) { return i < anzahl; }, faeden, arbeit, melden, vorlauf, anzahl);
}

void Parallel(const std::function<bool(std::size_t)>& vorhanden, unsigned faeden,
              const std::function<Bericht(std::size_t)>& arbeit, const std::function<void(Bericht&)>& melden,
              std::size_t vorlauf, std::size_t hoechstens) {
  // The reports from `basis` on, as far as any is done; with sperre. A
  // deque: it grows as inputs come without moving what it holds.
  std::deque<std::optional<Bericht>> berichte;
  std::size_t basis = 0;
  // How many inputs there are, once a thread found the end.
  std::size_t anzahl = SIZE_MAX;
  std::atomic<std::size_t> naechster{0};
  std::atomic<bool> abbrechen{false};
  std::exception_ptr ausnahme;
  std::mutex sperre;
  std::condition_variable fertig, platz;
  std::size_t gemeldet = 0;  // the reports before this one went to melden
  // The report the calling thread waits for, if it waits: only its thread
  // wakes it.
  std::size_t erwartet = SIZE_MAX;

  auto fehler = [&] {
    std::lock_guard<std::mutex> halt(sperre);
    if (!ausnahme) ausnahme = std::current_exception();
    abbrechen = true;
    platz.notify_all();
  };
  auto tun = [&](std::size_t i) {
    std::optional<Bericht> bericht;
    try {
      bericht = arbeit(i);
    } catch (...) {
      fehler();
    }
    std::lock_guard<std::mutex> halt(sperre);
    if (berichte.size() <= i - basis) berichte.resize(i - basis + 1);
    berichte[i - basis] = std::move(bericht);
    if (erwartet == i || abbrechen) fertig.notify_one();
  };
  // Takes the next input; false at the end of them, which it records.
  auto nehmen = [&](std::size_t& i) {
    i = naechster++;
    if (vorhanden(i)) return true;
    std::lock_guard<std::mutex> halt(sperre);
    if (i < anzahl) anzahl = i;
    fertig.notify_one();
    return false;
  };
  auto helfer = [&] {
    for (std::size_t i; !abbrechen && nehmen(i);) {
      if (vorlauf != SIZE_MAX) {
        std::unique_lock<std::mutex> halt(sperre);
        platz.wait(halt, [&] { return i < gemeldet + vorlauf || abbrechen; });
        if (abbrechen) break;
      }
      tun(i);
    }
    std::lock_guard<std::mutex> halt(sperre);
    fertig.notify_one();
  };
  // Hands the reports on in order: every one that is done, and waits for
  // those before `bis`. False once the run ends early.
  auto ausliefern = [&](std::size_t bis) {
    for (;;) {
      std::unique_lock<std::mutex> halt(sperre);
      const std::size_t i = gemeldet;
      if (i >= anzahl) return true;
      const auto da = [&] { return !berichte.empty() && berichte.front().has_value(); };
      if (!da()) {
        if (abbrechen) return false;
        if (i >= bis) return true;
        erwartet = i;
        fertig.wait(halt, [&] { return da() || abbrechen || i >= anzahl; });
        erwartet = SIZE_MAX;
        if (i >= anzahl) return true;
        if (!da()) return false;
      }
      Bericht bericht = std::move(*berichte.front());
      berichte.pop_front();
      ++basis;
      halt.unlock();
      try {
        melden(bericht);
      } catch (...) {
        fehler();
        return false;
      }
      halt.lock();
      gemeldet = i + 1;
      if (vorlauf != SIZE_MAX) platz.notify_all();
    }
  };

  // The calling thread works too, and between its own inputs hands on
  // what is done: a run of small files needs no hand-over for each.
  const auto weitere = static_cast<unsigned>(std::min<std::size_t>(std::max(faeden, 1u), hoechstens)) - (hoechstens > 0 ? 1 : 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < weitere; ++t) {
    try {
      threads.emplace_back(helfer);
    } catch (const std::system_error&) {
      break;  // fewer share the work
    }
  }
  bool weiter = true;
  for (std::size_t i; weiter && (weiter = ausliefern(0)) && !abbrechen && nehmen(i);) {
    if (vorlauf != SIZE_MAX && i >= vorlauf) weiter = ausliefern(i + 1 - vorlauf);
    if (weiter) tun(i);
  }
  if (weiter) ausliefern(SIZE_MAX);
  {
    std::lock_guard<std::mutex> halt(sperre);
    abbrechen = true;
    platz.notify_all();
  }
  for (std::thread& t : threads) t.join();
  if (ausnahme) std::rethrow_exception(ausnahme);
}

}  // namespace umlautix::cli
