/*
 * Builds the two fixed fonts the windows use, each with a style hint so that Qt's font matching
 * falls back to a face of that style when the named family is missing.
 */
#include "Schriften.h"

namespace umlautix {

QFont FensterSchrift() {
  QFont schrift(QStringLiteral("Liberation Sans"));
  schrift.setStyleHint(QFont::SansSerif);
  schrift.setPixelSize(11);
  return schrift;
}

QFont WarnzeichenSchrift() {
  QFont schrift(QStringLiteral("Liberation Serif"));
  schrift.setStyleHint(QFont::Serif);
  schrift.setPixelSize(96);
  schrift.setBold(true);
  return schrift;
}

}  // namespace umlautix
