#include "QuilloDesignKit/QuilloWindowTransparencyAccessor.h"

#include "Platform/WindowSystem/WindowTransparency.h"

#include <QTimer>

namespace quillo {

QuilloWindowTransparencyAccessor::QuilloWindowTransparencyAccessor(std::optional<QSize> minSize, QWidget* parent)
    : QWidget(parent), minSize_(minSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    // Content that is a window is styled before it can be shown: changing the flags of a shown window
    // hides and shows it again, which a window manager may take as its withdrawal and so never map
    // it. Content inside a window may still be being assembled: styled once the current turn is over.
    if (parent && parent->isWindow())
        styleWindow();
    else
        QTimer::singleShot(0, this, &QuilloWindowTransparencyAccessor::styleWindow);
}

void QuilloWindowTransparencyAccessor::styleWindow() {
    if (!parentWidget()) return;  // not placed in a window
    platform::makeWindowTransparent(window(), minSize_);
}

void quilloTransparentWindow(QWidget* content, std::optional<QSize> minSize) {
    new QuilloWindowTransparencyAccessor(minSize, content);
}

}  // namespace quillo
