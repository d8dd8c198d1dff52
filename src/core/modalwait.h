#pragma once

#include <QObject>

// Waits in a local event loop until quit() is called or the deadline passes. While it
// waits the windows keep painting, but user input is discarded rather than queued, so
// nothing the user does meanwhile runs once the wait is over (a second OK, for one).
class ModalWait final : public QObject
{
public:
    ModalWait() = default;
    Q_DISABLE_COPY_MOVE(ModalWait)

    // True when quit() ended the wait, false when the deadline passed or the program quits.
    bool exec(int timeoutMs);
    void quit();
    // After exec() returned false: whether the deadline ended it (else the program is quitting).
    bool deadlinePassed() const { return m_deadlinePassed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class QEventLoop* m_loop = nullptr;
    bool m_quit = false;
    bool m_deadlinePassed = false;
};
