/*
 * Carries out the context menu commands of the text panes. A triggered item goes through run(),
 * which picks the command and passes it the item's own pane; the editing commands are static and
 * need only that pane, while loading and saving as text first ask for a file with a dialog over
 * the window.
 */
#include "shell/panecommands.h"

#include "core/textfile.h"
#include "shell/errorreport.h"
#include "shell/panetext.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextCursor>

PaneCommands::PaneCommands(QWidget& window) : m_window(window) {}

void PaneCommands::connectMenuItems(const QList<PaneMenuItem>& items)
{
    for (const PaneMenuItem& item : items) {
        // The item is copied into the handler, so the caller's list may go away. This object is
        // captured by pointer and must exist for as long as the items can be triggered.
        QObject::connect(item.action, &QAction::triggered, &m_window,
                         [this, item] { RunReportingErrors(&m_window, [this, &item] { run(item); }); });
    }
}

void PaneCommands::run(const PaneMenuItem& item)
{
    QPlainTextEdit& pane = *item.pane;
    switch (item.command) {
    case PaneCommand::SelectAll:
        selectAll(pane);
        break;
    case PaneCommand::Copy:
        copy(pane);
        break;
    case PaneCommand::Paste:
        paste(pane);
        break;
    case PaneCommand::Cut:
        cut(pane);
        break;
    case PaneCommand::Clear:
        clear(pane);
        break;
    case PaneCommand::LoadText:
        loadText(pane);
        break;
    case PaneCommand::SaveText:
        saveText(pane);
        break;
    case PaneCommand::WordWrap:
        // A checkable action has already changed its tick when it emits triggered, so this is the
        // new state.
        setWordWrap(pane, item.action->isChecked());
        break;
    }
}

void PaneCommands::selectAll(QPlainTextEdit& pane)
{
    pane.selectAll();
}

void PaneCommands::copy(QPlainTextEdit& pane)
{
    pane.copy();
}

void PaneCommands::paste(QPlainTextEdit& pane)
{
    pane.paste();
}

void PaneCommands::cut(QPlainTextEdit& pane)
{
    pane.cut();
}

void PaneCommands::clear(QPlainTextEdit& pane)
{
    // Through a cursor rather than clear(), which would also drop the undo history.
    QTextCursor cursor(pane.document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

void PaneCommands::replaceText(QPlainTextEdit& pane, const QString& text)
{
    QTextCursor cursor(pane.document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    // The insertion leaves this cursor behind the new text, and the pane's caret follows it there.
    pane.setTextCursor(cursor);
}

void PaneCommands::setWordWrap(QPlainTextEdit& pane, bool on)
{
    pane.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    pane.setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void PaneCommands::loadFile(QPlainTextEdit& pane, const QString& path)
{
    const QString text = ReadTextFile(path);
    // Unlike replaceText(), setPlainText() resets the undo history, so the user cannot undo a
    // load.
    pane.setPlainText(text);
}

void PaneCommands::saveFile(const QPlainTextEdit& pane, const QString& path)
{
    // PaneText() joins the lines with CR LF, so that is what the writer receives.
    WriteTextFile(path, PaneText(pane));
}

void PaneCommands::loadText(QPlainTextEdit& pane)
{
    const QString file = OpenDialog1.choose(&m_window);
    if (!file.isEmpty())
        loadFile(pane, file);
}

void PaneCommands::saveText(const QPlainTextEdit& pane)
{
    const QString file = SaveDialog1.choose(&m_window);
    if (!file.isEmpty())
        saveFile(pane, file);
}
