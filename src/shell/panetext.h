#pragma once

#include <QString>

class QPlainTextEdit;

// The pane's text as typed, no-break spaces kept, its lines joined by CR LF.
QString PaneText(const QPlainTextEdit& pane);

// Adds the text as a new line at the end of the pane: the pane then holds it followed by
// one line break. CR LF, lone CR and lone LF inside it all start new lines.
void AppendLine(QPlainTextEdit& pane, const QString& text);

// Scrolls the pane to its end without moving the caret.
void ScrollToEnd(QPlainTextEdit& pane);
// Shows the pane's first line, its cursor at the start.
void ScrollToStart(QPlainTextEdit& pane);
