#include "Platform/WindowSystem/WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace platform {

namespace {

// Asks the X server, and so the window manager, to map the window: Qt does not, for a window it
// counts as shown. A window already mapped is left as it is.
void mapAgain(QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    xcb_map_window(connection, static_cast<xcb_window_t>(window->winId()));
    xcb_flush(connection);
}

}  // namespace

void bringWindowForward(QWidget* window) {
    const bool countedShown = window->isVisible() && !(window->windowState() & Qt::WindowMinimized);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    const QWindow* handle = window->windowHandle();
    if (countedShown && handle && !handle->isExposed()) mapAgain(window);
}

}  // namespace platform
