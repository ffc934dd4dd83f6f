#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Auftrag.h"

namespace umlautix::cli {

// Runs arbeit(0 .. anzahl-1) on `faeden` threads and hands every report
// to `melden` on the calling thread, in the order of the indices, as soon
// as it and all before it are done. An exception from `arbeit` ends the
// run and is raised again here once the threads have stopped. A thread
// starts on index i only once fewer than `vorlauf` reports before it wait
// for `melden`, so that reports that hold descriptors stay bounded.
void Parallel(std::size_t anzahl, unsigned faeden, const std::function<Bericht(std::size_t)>& arbeit,
              const std::function<void(Bericht&)>& melden, std::size_t vorlauf = SIZE_MAX);

// The same over inputs that are still coming: vorhanden(i) tells, waiting
// as long as it must, whether there is an i-th; at most `hoechstens`
// threads.
void Parallel(const std::function<bool(std::size_t)>& vorhanden, unsigned faeden,
              const std::function<Bericht(std::size_t)>& arbeit, const std::function<void(Bericht&)>& melden,
              std::size_t vorlauf = SIZE_MAX, std::size_t hoechstens = SIZE_MAX);

}  // namespace umlautix::cli
