#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// What lets the user end a wait on the windows' thread (a long answer still coming): stop()
// ends the wait it is handed to (see ModalWait::setStopper). Its control (a stop button)
// keeps taking clicks while the wait discards other input, and a key press the stop key
// test accepts (Esc, say) clicks it.
class WaitStopper final
{
public:
    explicit WaitStopper(QObject* control = nullptr) : m_control(control) {}
    Q_DISABLE_COPY_MOVE(WaitStopper)

    void stop()
    {
        if (m_onStop)
            m_onStop();
    }
    QObject* control() const { return m_control; }
    void setControl(QObject* control) { m_control = control; }
    void setStopKey(std::function<bool(const QEvent&)> isStopKey) { m_isStopKey = std::move(isStopKey); }

private:
    friend class ModalWait;
    QObject* m_control;
    std::function<bool(const QEvent&)> m_isStopKey;
    std::function<void()> m_onStop; // set while a wait runs
};

// Waits in a local event loop until quit() is called, the deadline passes or the program
// quits. On the windows' thread it discards user input meanwhile rather than queuing it,
// so nothing the user does during the wait runs once it is over (a second OK, for one);
// on a worker thread, where there is no input, it keeps the filter off.
class ModalWait final : public QObject
{
public:
    enum InputPolicy
    {
        DiscardInput,
        KeepInput,
    };
    explicit ModalWait(InputPolicy policy = DiscardInput) : m_policy(policy) {}
    Q_DISABLE_COPY_MOVE(ModalWait)

    // True when quit() ended the wait, false when the deadline passed or the program quits.
    bool exec(int timeoutMs);
    void quit();
    // After exec() returned false: whether the deadline ended it, or the user with the
    // stopper (else the program is quitting).
    bool deadlinePassed() const { return m_deadlinePassed; }
    bool stopped() const { return m_stopped; }
    // The next exec() may be ended by the user through stopper.
    void setStopper(WaitStopper* stopper) { m_stopper = stopper; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputPolicy m_policy;
    class QEventLoop* m_loop = nullptr;
    bool m_quit = false;
    bool m_deadlinePassed = false;
    bool m_stopped = false;
    WaitStopper* m_stopper = nullptr;
};
