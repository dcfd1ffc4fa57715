#pragma once

#include <QRect>
#include <QSize>

// Where the main window opens, in the screens' coordinates: the frame kept from the last launch,
// or the default size, made to fit the screen it opens on.
namespace quillo::WindowFrame {

// `size` no larger than `available`, yet never below `minimum`: on a screen smaller than the
// window's minimum the window stays at its minimum.
QSize fittedSize(QSize size, QSize available, QSize minimum);

// `frame` at its fitted size, moved the least that puts it inside `available`; a frame larger
// than `available` keeps its top-left corner (with the window's own buttons) on it.
QRect fittedFrame(const QRect& frame, const QRect& available, QSize minimum);

}  // namespace quillo::WindowFrame
