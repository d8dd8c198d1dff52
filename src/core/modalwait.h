#pragma once

#include <QObject>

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
    // After exec() returned false: whether the deadline ended it (else the program is quitting).
    bool deadlinePassed() const { return m_deadlinePassed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputPolicy m_policy;
    class QEventLoop* m_loop = nullptr;
    bool m_quit = false;
    bool m_deadlinePassed = false;
};
