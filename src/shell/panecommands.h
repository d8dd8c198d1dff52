#pragma once

#include "shell/textfiledialog.h"

#include <QString>

class QPlainTextEdit;
class QWidget;

// The commands of the panes' context menus. Each works on the pane it is given and
// changes nothing else; failures are thrown as TramlexError for the window's error box.
class PaneCommands final
{
public:
    explicit PaneCommands(QWidget& window);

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
