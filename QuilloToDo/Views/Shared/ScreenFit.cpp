#include "QuilloToDo/Views/Shared/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace quillo {

namespace {

// A title bar and borders, for a window not framed yet.
constexpr QSize kFrameAllowance{16, 48};

QSize fitted(const QWidget& window, QSize size) {
    const QScreen* screen = window.screen();
    if (!screen) return size;
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // The frame the window manager gave the window, once it has one.
    const QSize around =
        window.isVisible() && frame.size() != inner.size() ? frame.size() - inner.size() : kFrameAllowance;
    return size.boundedTo(screen->availableGeometry().size() - around);
}

class ScreenFit : public QObject {
public:
    ScreenFit(QWidget* window, QSize size) : QObject(window), window_(window), size_(size) { fit(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) fit();
        return QObject::eventFilter(watched, event);
    }

    void fit() { window_->setFixedSize(fitted(*window_, size_)); }

private:
    QWidget* window_;
    QSize size_;
};

}  // namespace

void fixSizeWithinScreen(QWidget* window, QSize size) { window->installEventFilter(new ScreenFit(window, size)); }

}  // namespace quillo
