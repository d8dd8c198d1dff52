#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

class QSplitter;
class QWidget;

// Top-left corner that centres a window of the given outer size on a screen of the given
// size; each quotient is rounded toward zero (a window larger than the screen goes
// partly off its top-left edge).
QPoint CentredTopLeft(const QSize& screen, const QSize& outer);

// Height of the source section: half of the text area, rounded toward zero.
int SourceSectionHeight(int textAreaHeight);

// Splits the text area in half again (the source section on top gets SourceSectionHeight).
void SplitInHalf(QSplitter& textArea);

// Centres a top-level window on the whole primary screen with its outer size as known
// now (without its frame before the window manager has framed it).
void CentreOnPrimaryScreen(QWidget& window);

// The frame is unknown until the window manager has framed the window, and a window
// manager may report it in steps: centres the window again, with its frame, each time the
// frame's margins change, until the window's state first changes (minimised, maximised).
// A window the user moves keeps its place: moving does not change the margins. Where
// there is never a frame (Wayland places windows itself, offscreen has none) it does
// nothing.
class CentreOnceFramed final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreOnceFramed)

public:
    explicit CentreOnceFramed(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QMargins m_margins;
};
