#pragma once

#include "shell/textfiledialog.h"

#include <QList>
#include <QString>

class QAction;
class QPlainTextEdit;
class QWidget;

// What an item of a pane's context menu does to its pane.
enum class PaneCommand
{
    SelectAll,
    Copy,
    Paste,
    Cut,
    Clear,
    LoadText,
    SaveText,
    WordWrap, // on or off as the item's tick says
};

// An item of a pane's context menu, the pane it works on and its command.
struct PaneMenuItem
{
    QAction* action = nullptr;
    QPlainTextEdit* pane = nullptr;
    PaneCommand command = PaneCommand::SelectAll;
};

// The commands of the panes' context menus. Each works on the pane it is given and
// changes nothing else; failures are thrown as TramlexError for the window's error box.
class PaneCommands final
{
public:
    explicit PaneCommands(QWidget& window);

    // Runs each item's command whenever the item is triggered; an error it raises is shown
    // in the window's error box.
    void connectMenuItems(const QList<PaneMenuItem>& items);
    // Runs the item's command on its pane.
    void run(const PaneMenuItem& item);

    static void selectAll(QPlainTextEdit& pane);
    static void copy(QPlainTextEdit& pane);
    static void paste(QPlainTextEdit& pane);
    static void cut(QPlainTextEdit& pane);
    // Empties the whole pane, whatever is selected; the user can undo it.
    static void clear(QPlainTextEdit& pane);
    // Puts the text in place of the pane's as one step the user can undo.
    static void replaceText(QPlainTextEdit& pane, const QString& text);

    // On: long lines wrap at the pane's width, vertical scroll bar only. Off: lines run
    // on, with a horizontal scroll bar too. The text stays as it is.
    static void setWordWrap(QPlainTextEdit& pane, bool on);

    // Reads the file first and replaces the pane's text only when that succeeded.
    static void loadFile(QPlainTextEdit& pane, const QString& path);
    static void saveFile(const QPlainTextEdit& pane, const QString& path);

    // Load text: OpenDialog1, then LoadFile. Nothing happens when the user cancels.
    void loadText(QPlainTextEdit& pane);
    // Save text: SaveDialog1 (shared by both panes), then SaveFile.
    void saveText(const QPlainTextEdit& pane);

    TextFileDialog OpenDialog1{TextFileDialog::Kind::Open};
    TextFileDialog SaveDialog1{TextFileDialog::Kind::Save};

private:
    QWidget& m_window;
};
