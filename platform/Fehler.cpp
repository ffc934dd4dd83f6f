/*
 * Keeps an error message as text and as UTF-8 for what().
 */
#include "Fehler.h"

#include <utility>

namespace umlautix {

// utf8_ reads the member, not the moved-from parameter; this needs meldung_ declared first.
PlattformFehler::PlattformFehler(QString meldung)
    : meldung_(std::move(meldung)), utf8_(meldung_.toStdString()) {}

QString FehlerboxText(const QString& meldung) {
  // "Druckvorgang läuft" gains a point, while ")" (below '.') stays.
  if (!meldung.isEmpty() && meldung.back().unicode() > u'.') return meldung + u'.';
  return meldung;
}

}  // namespace umlautix
