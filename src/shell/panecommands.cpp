#include "shell/panecommands.h"

#include "shell/panetext.h"
#include "core/textfile.h"

#include <QPlainTextEdit>
#include <QTextCursor>

PaneCommands::PaneCommands(QWidget& window) : m_window(window) {}

void PaneCommands::SelectAll(QPlainTextEdit& pane)
{
    pane.selectAll();
}

void PaneCommands::Copy(QPlainTextEdit& pane)
{
    pane.copy();
}

void PaneCommands::Paste(QPlainTextEdit& pane)
{
    pane.paste();
}

void PaneCommands::Cut(QPlainTextEdit& pane)
{
    pane.cut();
}

void PaneCommands::Clear(QPlainTextEdit& pane)
{
    // Through a cursor rather than clear(), which would also drop the undo history.
    QTextCursor cursor(pane.document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

void PaneCommands::SetWordWrap(QPlainTextEdit& pane, bool on)
{
    pane.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    pane.setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void PaneCommands::LoadFile(QPlainTextEdit& pane, const QString& path)
{
    const QString text = ReadTextFile(path);
    pane.setPlainText(text);
}

void PaneCommands::SaveFile(const QPlainTextEdit& pane, const QString& path)
{
    WriteTextFile(path, PaneText(pane));
}

void PaneCommands::LoadText(QPlainTextEdit& pane)
{
    const QString file = OpenDialog1.choose(&m_window);
    if (!file.isEmpty())
        LoadFile(pane, file);
}

void PaneCommands::SaveText(const QPlainTextEdit& pane)
{
    const QString file = SaveDialog1.choose(&m_window);
    if (!file.isEmpty())
        SaveFile(pane, file);
}
