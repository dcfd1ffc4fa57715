#include "QuilloToDo/Views/Shell/WindowFrame.h"

#include <algorithm>

namespace quillo::WindowFrame {

QSize fittedSize(QSize size, QSize available, QSize minimum) { return size.boundedTo(available).expandedTo(minimum); }

QRect fittedFrame(const QRect& frame, const QRect& available, QSize minimum) {
    const QSize size = fittedSize(frame.size(), available.size(), minimum);
    // The right and bottom edges first, then the left and top, which win.
    const int x = std::max(std::min(frame.x(), available.x() + available.width() - size.width()), available.x());
    const int y = std::max(std::min(frame.y(), available.y() + available.height() - size.height()), available.y());
    return {QPoint(x, y), size};
}

}  // namespace quillo::WindowFrame
