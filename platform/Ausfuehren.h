#pragma once

#include <functional>

namespace umlautix {

// Runs one handler. A platform error ends the handler where it was raised
// and is shown in the error box; the event loop then goes on with the state
// as the handler left it. This is the only place that catches it.
// While long work runs its steps (LangeArbeit), no other handler starts:
// the event loop it runs must not lead into a second one.
// Returns false when the handler was ended by an error or did not start.
bool Ausfuehren(const std::function<void()>& handler);

}  // namespace umlautix
