#pragma once

#include <QSize>

class QWidget;

namespace quillo {

// Fixes `window` at `size`, or at as much of it as the available area of its screen holds with the
// window manager's frame around it, now and each time it is shown (it may open on another screen).
// A window fixed taller than the screen can be neither moved nor resized to show its bottom: what
// it holds must scroll instead.
void fixSizeWithinScreen(QWidget* window, QSize size);

}  // namespace quillo
