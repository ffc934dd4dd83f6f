#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace umlautix::cli {

void Parallel(std::size_t anzahl, unsigned faeden, const std::function<Bericht(std::size_t)>& arbeit,
              const std::function<void(Bericht&)>& melden, std::size_t vorlauf) {
  std::vector<std::optional<Bericht>> berichte(anzahl);
  std::atomic<std::size_t> naechster{0};
  std::atomic<bool> abbrechen{false};
  std::exception_ptr ausnahme;
  std::mutex sperre;
  std::condition_variable fertig, platz;
  std::size_t gemeldet = 0;  // reports handed to melden

  auto arbeiter = [&] {
    for (std::size_t i; !abbrechen && (i = naechster++) < anzahl;) {
      if (vorlauf != SIZE_MAX && i >= vorlauf) {
        std::unique_lock<std::mutex> halt(sperre);
        platz.wait(halt, [&] { return i < gemeldet + vorlauf || abbrechen; });
        if (abbrechen) break;
      }
      std::optional<Bericht> bericht;
      try {
        bericht = arbeit(i);
      } catch (...) {
        std::lock_guard<std::mutex> halt(sperre);
        if (!ausnahme) ausnahme = std::current_exception();
        abbrechen = true;
      }
      std::lock_guard<std::mutex> halt(sperre);
      berichte[i] = std::move(bericht);
      fertig.notify_one();
    }
    std::lock_guard<std::mutex> halt(sperre);
    fertig.notify_one();
  };

  const auto anzahlFaeden = static_cast<unsigned>(std::min<std::size_t>(std::max(faeden, 1u), anzahl));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < anzahlFaeden; ++t) threads.emplace_back(arbeiter);

  for (std::size_t i = 0; i < anzahl; ++i) {
    std::unique_lock<std::mutex> halt(sperre);
    fertig.wait(halt, [&] { return berichte[i].has_value() || abbrechen; });
    if (!berichte[i]) break;
    Bericht bericht = std::move(*berichte[i]);
    berichte[i].reset();
    halt.unlock();
    try {
      melden(bericht);
    } catch (...) {
      std::lock_guard<std::mutex> nochmal(sperre);
      if (!ausnahme) ausnahme = std::current_exception();
      abbrechen = true;
      break;
    }
    if (vorlauf != SIZE_MAX) {
      std::lock_guard<std::mutex> nochmal(sperre);
      gemeldet = i + 1;
      platz.notify_all();
    }
  }
  {
    // Threads that wait for room end once the reports stopped.
    std::lock_guard<std::mutex> halt(sperre);
    abbrechen = true;
    platz.notify_all();
  }
  for (std::thread& t : threads) t.join();
  if (ausnahme) std::rethrow_exception(ausnahme);
}

}  // namespace umlautix::cli
