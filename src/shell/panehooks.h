#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QMimeData;
class QPlainTextEdit;

// Takes files dropped onto a pane over from QPlainTextEdit, which would insert their
// addresses as text; other drops (text from another program) keep their usual handling.
// The handler receives the first dropped file after the drop has finished, so that the
// source of the drag is not kept waiting by loading or by an error box.
class PaneFileDrop final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneFileDrop)

public:
    PaneFileDrop(QPlainTextEdit& pane, std::function<void(const QString&)> onFileDropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_onFileDropped;
};

// Hands every key press of a pane to a handler before the pane processes it; the pane
// always gets the key afterwards.
class PaneKeyDown final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneKeyDown)

public:
    PaneKeyDown(QPlainTextEdit& pane, std::function<void(const QKeyEvent&)> onKeyDown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QKeyEvent&)> m_onKeyDown;
};

// The local path of the first file of a drop, or an empty string when it holds none.
QString FirstDroppedFile(const QMimeData& data);

// Ctrl+Space and nothing else held (Shift, Alt and Meta up). A key held down and repeating
// does not count again.
bool IsTranslateShortcut(const QKeyEvent& key);
