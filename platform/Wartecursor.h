#pragma once

namespace umlautix {

// Shows the wait cursor over every window of the program for as long as it
// lives, also when the work it covers ends in an exception. Nested guards
// stack; the cursor returns when the outermost one ends.
class Wartecursor {
 public:
  Wartecursor();
  ~Wartecursor();
  Wartecursor(const Wartecursor&) = delete;
  Wartecursor& operator=(const Wartecursor&) = delete;
};

}  // namespace umlautix
