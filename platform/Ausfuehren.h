#pragma once

#include <functional>

namespace umlautix {

// Runs one handler. A platform error ends the handler where it was raised
// and is shown in the error box; the event loop then goes on with the state
// as the handler left it. Memory running out, or any other exception from
// the standard library, ends the handler the same way with a message of
// its own. This is the only place that catches them.
// Returns false when the handler was ended by an error.
bool Ausfuehren(const std::function<void()>& handler);

}  // namespace umlautix
