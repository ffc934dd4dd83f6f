#pragma once

#include <cstddef>
#include <string_view>

namespace umlautix::cli {

// HTML's named character references, as browsers decode them.
struct Entitaet {
  std::string_view name;  // without "&"; ends in ";" where one is required
  std::string_view utf8;  // the character(s) it stands for
};

// The longest named reference that a browser decodes in `nachUnd`, the
// text right after an "&"; its length (";" included where it has one), or
// 0 when none matches. `treffer` gets the match. A reference without ";"
// (such as "&auml") is one of the few old names that browsers still
// decode without it; in an attribute value a browser leaves such a match
// alone when "=" or a letter or digit follows it.
std::size_t BenannteReferenz(std::string_view nachUnd, const Entitaet** treffer = nullptr);

// The HTML 4.01 name of code point `zeichen` (without "&" and ";"), or an
// empty view when HTML 4.01 has none.
std::string_view Html4Name(char32_t zeichen);

}  // namespace umlautix::cli
