#pragma once

#include <memory>

#include "Filter.h"
#include "Seite.h"

namespace umlautix::cli {

// The lists on a page. -o and -m write a list's characters as references
// in text and attribute values, but an "&" that already begins a
// reference a browser decodes stays, and " < > become references only in
// text. -r turns the seven letter references back, and &quot; where a raw
// quotation mark means the same; &amp; &lt; &gt; stay, as the characters
// would change the page.
std::unique_ptr<Umsetzer> ListenUmsetzer(Liste liste, Kodierung kodierung);

}  // namespace umlautix::cli
