#include "Platform/WindowSystem/WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

namespace {

xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Asks the X server, and so the window manager, to map the window: Qt does not, for a window it
// counts as shown. A window already mapped is left as it is.
void mapAgain(xcb_connection_t* connection, QWidget* window) {
    xcb_map_window(connection, static_cast<xcb_window_t>(window->winId()));
    xcb_flush(connection);
}

template <class Reply>
using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const ReplyOf<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// A CARDINAL property of `window`, when it has one.
std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const ReplyOf<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Where a pager takes the person who picks a window on another workspace: to that workspace. A
// window manager refuses the application's own activation of a window outside the workspace shown
// (openbox only marks it), minimised there or not; shown there, the window is activated as usual.
// Asked before the window is shown again, so that the manager has switched by then. A closed
// window is not asked for: it opens on the workspace shown.
void switchToItsWorkspace(xcb_connection_t* connection, QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const ReplyOf<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr), &std::free);
    if (!tree) return;
    const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    const std::optional<std::uint32_t> its = cardinal(connection, id, atom(connection, "_NET_WM_DESKTOP"));
    const std::optional<std::uint32_t> shown = cardinal(connection, tree->root, current);
    constexpr std::uint32_t kEveryWorkspace = 0xFFFFFFFF;
    if (!its || !shown || *its == kEveryWorkspace || *its == *shown) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = tree->root;
    message.type = current;
    message.data.data32[0] = *its;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace

void bringWindowForward(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection && window->isVisible() && window->windowHandle()) switchToItsWorkspace(connection, window);
    const bool countedShown = window->isVisible() && !(window->windowState() & Qt::WindowMinimized);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    const QWindow* handle = window->windowHandle();
    if (connection && countedShown && handle && !handle->isExposed()) mapAgain(connection, window);
}

}  // namespace platform
