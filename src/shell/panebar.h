#pragma once

#include <QString>

class QAction;
class QGroupBox;
class QToolButton;

// A button in the row under a pane (read aloud, copy), made with the row at the first
// one: it shows the action's text and does what the action does, with its shortcut. Its
// accessible name is the action's text, and it takes the keyboard's focus with Tab.
QToolButton& AddPaneButton(QGroupBox& pane, QAction& action, const QString& objectName);
