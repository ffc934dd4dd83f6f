#pragma once

#include <QFont>

namespace umlautix {

// The window font: a sans face at 11 pixels, standing in for the classic
// 8 point dialog font for which the windows' sizes were drawn.
QFont FensterSchrift();

// The large serif of the exclamation mark in the warning windows.
QFont WarnzeichenSchrift();

}  // namespace umlautix
