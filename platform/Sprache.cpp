/*
 * Sets German as the program's default locale and loads Qt's own German translation from Qt's
 * translation directory; the translator is a child of the application, so it lives as long as the
 * application does.
 */
#include "Sprache.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace umlautix {

bool DeutschLaden(QCoreApplication& app) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto* uebersetzer = new QTranslator(&app);
  if (!uebersetzer->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A translator that failed to load is deleted instead of installed, while the German default
    // locale set above stays in force either way.
    delete uebersetzer;
    return false;
  }
  QCoreApplication::installTranslator(uebersetzer);
  return true;
}

}  // namespace umlautix
