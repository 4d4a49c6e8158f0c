/*
 * Sets window-manager properties of a top-level widget directly through Qt's X11 connection. Each
 * function returns without effect where there is no X11 connection, where the widget is not a
 * window, or where it has no native window yet. SetDialogFunctions reads the current
 * _MOTIF_WM_HINTS, keeps the decoration flag and replaces the functions. SetModalState sends a
 * _NET_WM_STATE add request to the root window.
 */
#include "faces/qt/QtWindowHints.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr uint32_t kHintFunctions = 1u << 0;
// Bits of the flags word (the first), and of the functions word (the second).
constexpr uint32_t kHintDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kFunctionClose = 1u << 5;
constexpr size_t kHintWords = 5;
constexpr char kHintsAtom[] = "_MOTIF_WM_HINTS";

// Null before a QGuiApplication exists, or when the platform is not X11.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// only_if_exists is 0, so the atom is created if needed. The reply is freed with free, and a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

void SetDialogFunctions(QWidget& widget, bool closeBox) {
    xcb_connection_t* connection = X11Connection();
    // The created-window check keeps winId from creating a native window here.
    if (!connection || !widget.isWindow() || !widget.testAttribute(Qt::WA_WState_Created)) return;
    const auto window = static_cast<xcb_window_t>(widget.winId());
    const xcb_atom_t hints = Atom(connection, kHintsAtom);
    if (hints == XCB_ATOM_NONE) return;
    // The decorations stay as Qt set them from the window's flags.
    std::array<uint32_t, kHintWords> words{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, hints, hints, 0, kHintWords), nullptr);
    if (reply) {
        // The length is in bytes; the old words are copied only when exactly five 32-bit words (20
        // bytes) came back, else all start at zero.
        if (xcb_get_property_value_length(reply) == int(sizeof words)) {
            std::memcpy(words.data(), xcb_get_property_value(reply), sizeof words);
        }
        std::free(reply);
    }
    // Of the old flags only the decoration bit survives, and the functions bit is added. The
    // functions word is replaced: move is 4, move with close 36.
    words[0] = (words[0] & kHintDecorations) | kHintFunctions;
    words[1] = kFunctionMove | (closeBox ? kFunctionClose : 0);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, hints, hints, 32, kHintWords,
                        words.data());
    // No reply is awaited, so the flush sends the request now.
    xcb_flush(connection);
}

void SetModalState(QWidget& widget) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !widget.isWindow() || !widget.testAttribute(Qt::WA_WState_Created)) return;
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t modal = Atom(connection, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE) return;
    // data32 holds the action, the first property, an unused second one, and the source.
    constexpr uint32_t kAdd = 1;
    constexpr uint32_t kFromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(widget.winId());
    event.type = state;
    event.data.data32[0] = kAdd;
    event.data.data32[1] = modal;
    event.data.data32[3] = kFromApplication;
    // The request goes to the first screen's root window, with substructure masks, so that the
    // window manager receives it.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

}  // namespace platform
