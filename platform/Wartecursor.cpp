/*
 * Pushes Qt's wait override cursor on construction and pops it again on destruction.
 */
#include "Wartecursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace umlautix {

Wartecursor::Wartecursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

Wartecursor::~Wartecursor() { QGuiApplication::restoreOverrideCursor(); }

}  // namespace umlautix
