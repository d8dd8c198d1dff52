#pragma once

#include <QString>

#include <functional>

class QWidget;

// The text selected in any program: the primary selection (X11, and Wayland's
// primary-selection protocol), or the clipboard when nothing is selected or the platform
// has no selection.
QString SelectedText();

// Runs `then` from the event loop once the window may read the selection. A Wayland
// compositor hands the selection only to the active window, so there it waits for the
// window to become active (at most timeoutMs); elsewhere it runs at once.
void WhenSelectionReadable(QWidget& window, std::function<void()> then, int timeoutMs = 1000);
