/*
 * Reads, extends and scrolls a pane's text, converting between Qt's line separators and ordinary
 * line breaks.
 */
#include "shell/panetext.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

QString PaneText(const QPlainTextEdit& pane)
{
    // toPlainText() would turn no-break spaces into plain ones. The raw text keeps them, but also
    // Qt's own separators, which are replaced below.
    QString text = pane.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void AppendLine(QPlainTextEdit& pane, const QString& text)
{
    QString lines = text;
    // The pair goes first; otherwise its CR and LF would each start a line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    // The closing break leaves an empty last line, so appending "a" and then "b" to an empty pane
    // gives "a\nb\n" with no blank line between.
    lines += u'\n';
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        lines.prepend(u'\n'); // the last line is unfinished: the text starts a line of its own
    cursor.insertText(lines);
}

void ScrollToEnd(QPlainTextEdit& pane)
{
    QScrollBar* bar = pane.verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ScrollToStart(QPlainTextEdit& pane)
{
    pane.moveCursor(QTextCursor::Start);
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->minimum());
}
