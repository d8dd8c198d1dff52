#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

// One desktop-wide shortcut on X11: the key with its modifiers is grabbed on the root
// window through the application's own X connection, so that it reaches the program
// whichever window has the focus. Each press emits activated() once; the key's auto-repeat
// and its release do not. Caps Lock and Num Lock do not matter: the key is grabbed with
// each of their states as well.
//
// Other desktops (Wayland, or no window system at all) give programs no such grab: there
// setShortcut() fails and failure() tells how to bind the command line instead.
class GlobalShortcut final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalShortcut)

public:
    explicit GlobalShortcut(QObject* parent = nullptr);
    ~GlobalShortcut() override;

    // Releases the shortcut held so far and grabs this one: one key chord, with Ctrl, Alt or
    // Meta unless it is a function key. An empty sequence turns the shortcut off (true).
    // False when the key cannot be grabbed; failure() then says why, and no key is held.
    bool setShortcut(const QKeySequence& sequence);

    // The shortcut held, empty when none is.
    QKeySequence shortcut() const { return m_held; }

    // Why the last setShortcut() failed, as one sentence in the interface language (read
    // when asked, so it follows a change of language); empty after a success.
    QString failure() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void activated();

private:
    enum class Failure
    {
        None,
        NoX11,        // the desktop gives programs no key grabs
        UnusableKey,  // no modifier, several chords, or a key this keyboard does not have
        Taken,        // another program holds the key
        ServerRefused // any other error from the X server
    };

    struct Grab
    {
        std::uint32_t root;
        std::uint8_t keycode;
    };

    // Grabs the key with these modifiers on every screen, in every state of the lock keys;
    // each grab asked for goes into m_grabs. The X error of a refusal (XCB_ACCESS, another
    // program holds the key, before any other), or 0 when every grab was granted.
    int grab(std::uint16_t modifiers, const QList<std::uint8_t>& keycodes);
    void release();
    bool fail(Failure failure, const QKeySequence& sequence);

    QList<Grab> m_grabs;
    std::uint16_t m_modifiers = 0; // X modifier mask of the held key, without Lock and Num Lock
    QKeySequence m_held;
    bool m_filtering = false;

    // Auto-repeat: a key held down sends release-press pairs that share one timestamp or,
    // where the server's "detectable" auto-repeat is on for the connection, presses alone.
    bool m_down = false;
    std::uint32_t m_releaseTime = 0;

    Failure m_failure = Failure::None;
    QKeySequence m_failed; // the sequence the failure is about
    int m_errorCode = 0;   // the X error, for ServerRefused
};
