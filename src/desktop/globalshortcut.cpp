#include "desktop/globalshortcut.h"

#include "settings/shortcutsetting.h"

#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Caps Lock and Num Lock (on Mod2 in every common keymap): the key is grabbed in each of
// their four states.
constexpr std::uint16_t kLockStates[] = {
    0,
    XCB_MOD_MASK_LOCK,
    XCB_MOD_MASK_2,
    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2,
};
constexpr std::uint16_t kChordModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Qt's modifiers as the X core protocol names them: Alt on Mod1, Meta (Super) on Mod4.
// Nothing for the keypad and group-switch flags, which a grab cannot express.
std::optional<std::uint16_t> XModifiers(Qt::KeyboardModifiers modifiers)
{
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

bool IsFunctionKey(Qt::Key key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// The keysym of a Qt key: letters, digits, function keys and the common named keys. 0 for
// any other key.
xcb_keysym_t KeysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (IsFunctionKey(key))
        return XK_F1 + (key - Qt::Key_F1);
    struct Named
    {
        Qt::Key key;
        xcb_keysym_t keysym;
    };
    static constexpr Named kNamed[] = {
        {Qt::Key_Space, XK_space},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
        {Qt::Key_Menu, XK_Menu},
        {Qt::Key_Minus, XK_minus},
        {Qt::Key_Equal, XK_equal},
        {Qt::Key_Comma, XK_comma},
        {Qt::Key_Period, XK_period},
        {Qt::Key_Slash, XK_slash},
        {Qt::Key_Backslash, XK_backslash},
        {Qt::Key_Semicolon, XK_semicolon},
        {Qt::Key_Apostrophe, XK_apostrophe},
        {Qt::Key_QuoteLeft, XK_grave},
        {Qt::Key_BracketLeft, XK_bracketleft},
        {Qt::Key_BracketRight, XK_bracketright},
    };
    for (const Named& named : kNamed) {
        if (named.key == key)
            return named.keysym;
    }
    return 0;
}

// Every keycode that gives the keysym in the current keymap.
QList<xcb_keycode_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    QList<xcb_keycode_t> keycodes;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return keycodes;
    const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> found(xcb_key_symbols_get_keycode(symbols, keysym),
                                                                     &std::free);
    xcb_key_symbols_free(symbols);
    for (const xcb_keycode_t* code = found.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (!keycodes.contains(*code))
            keycodes.append(*code);
    }
    return keycodes;
}

QList<xcb_window_t> RootsOf(xcb_connection_t* connection)
{
    QList<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        roots.append(it.data->root);
    return roots;
}

xcb_connection_t* X11Connection()
{
    if (!qGuiApp)
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

GlobalShortcut::GlobalShortcut(QObject* parent) : QObject(parent) {}

GlobalShortcut::~GlobalShortcut()
{
    release();
}

bool GlobalShortcut::setShortcut(const QKeySequence& sequence)
{
    release();
    m_failure = Failure::None;
    m_failed = QKeySequence();
    m_errorCode = 0;
    if (sequence.isEmpty())
        return true;

    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return fail(Failure::NoX11, sequence);
    if (sequence.count() != 1)
        return fail(Failure::UnusableKey, sequence);
    const QKeyCombination chord = sequence[0];
    const auto modifiers = XModifiers(chord.keyboardModifiers());
    const xcb_keysym_t keysym = KeysymOf(chord.key());
    // A letter or a digit alone, or with Shift only, would take that key from every
    // program's typing.
    const bool commandModifier = modifiers && (*modifiers & ~XCB_MOD_MASK_SHIFT) != 0;
    if (!modifiers || keysym == 0 || !(commandModifier || IsFunctionKey(chord.key())))
        return fail(Failure::UnusableKey, sequence);
    const QList<xcb_keycode_t> keycodes = KeycodesOf(connection, keysym);
    if (keycodes.isEmpty())
        return fail(Failure::UnusableKey, sequence);

    const int errorCode = grab(*modifiers, keycodes);
    if (errorCode != 0) {
        // Whatever part was granted goes back, so no half of the shortcut stays held.
        release();
        m_errorCode = errorCode;
        return fail(errorCode == XCB_ACCESS ? Failure::Taken : Failure::ServerRefused, sequence);
    }
    m_held = sequence;
    if (!m_filtering) {
        qGuiApp->installNativeEventFilter(this);
        m_filtering = true;
    }
    return true;
}

int GlobalShortcut::grab(std::uint16_t modifiers, const QList<std::uint8_t>& keycodes)
{
    xcb_connection_t* connection = X11Connection();
    // All the grabs go out at once; then each answer is read. The key is reported to the
    // root window even while one of this program's own windows has the focus
    // (owner_events off), so that the filter sees every press.
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_window_t root : RootsOf(connection)) {
        for (const xcb_keycode_t keycode : keycodes) {
            m_grabs.append({root, keycode});
            for (const std::uint16_t lock : kLockStates) {
                cookies.append(xcb_grab_key_checked(connection, 0, root, modifiers | lock, keycode, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    m_modifiers = modifiers;
    int errorCode = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            if (errorCode != XCB_ACCESS)
                errorCode = error->error_code;
            std::free(error);
        }
    }
    return errorCode;
}

void GlobalShortcut::release()
{
    m_down = false;
    m_releaseTime = 0;
    m_held = QKeySequence();
    if (m_grabs.isEmpty())
        return;
    // Without the application, its X connection is closed and the server has already
    // dropped every grab made through it. Otherwise the key is free for other programs once
    // this returns: the round trip waits until the server has released it.
    if (xcb_connection_t* connection = X11Connection()) {
        for (const Grab& grab : std::as_const(m_grabs)) {
            for (const std::uint16_t lock : kLockStates)
                xcb_ungrab_key(connection, grab.keycode, grab.root, m_modifiers | lock);
        }
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    m_grabs.clear();
    m_modifiers = 0;
}

bool GlobalShortcut::fail(Failure failure, const QKeySequence& sequence)
{
    m_failure = failure;
    m_failed = sequence;
    return false;
}

QString GlobalShortcut::failure() const
{
    const QString keys = m_failed.toString(QKeySequence::NativeText);
    const QString key = QString::fromUtf16(kTranslateSelectionKey);
    const QString section = QString::fromUtf16(kShortcutsSection);
    switch (m_failure) {
    case Failure::None:
        return {};
    case Failure::NoX11:
        return tr("This desktop gives programs no global shortcuts, so %1 cannot be set here: bind the command "
                  "“tramlex --translate-selection” to a key in the desktop's own keyboard settings instead, as "
                  "the README tells.")
            .arg(keys);
    case Failure::UnusableKey:
        return tr("%1 cannot be a global shortcut: choose one key that this keyboard has, with Ctrl, Alt or Meta "
                  "(a function key may stand alone), as %2 in section [%3] of System.ini.")
            .arg(keys, key, section);
    case Failure::Taken:
        return tr("The shortcut %1 is taken by another program: choose another one as %2 in section [%3] of "
                  "System.ini, or leave that value empty to turn the shortcut off.")
            .arg(keys, key, section);
    case Failure::ServerRefused:
        return tr("The X server refused the shortcut %1 (error %4): choose another one as %2 in section [%3] of "
                  "System.ini.")
            .arg(keys, key, section, QString::number(m_errorCode));
    }
    return {};
}

bool GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result);
    if (m_grabs.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Presses and releases share one layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    const bool ours = std::any_of(m_grabs.cbegin(), m_grabs.cend(), [key](const Grab& grab) {
        return grab.root == key->event && grab.keycode == key->detail;
    });
    if (!ours)
        return false;
    if (type == XCB_KEY_RELEASE) {
        m_down = false;
        m_releaseTime = key->time;
        return true;
    }
    if ((key->state & kChordModifiers) != m_modifiers)
        return false;
    const bool repeat = m_down || (m_releaseTime != 0 && key->time == m_releaseTime);
    m_down = true;
    if (!repeat)
        Q_EMIT activated();
    return true;
}
