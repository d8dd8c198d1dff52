#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A program and its arguments, started without a shell.
struct ProgramCommand
{
    QString program;
    QStringList arguments;
};

// The command of a desktop entry (its Exec line, unquoted, with the file and URL field
// codes dropped, so that it starts with no document). None when the entry has no command
// or runs in a terminal.
std::optional<ProgramCommand> DesktopEntryCommand(const QByteArray& entry);

// The desktop's plain-text editor: the default application for text/plain as xdg-mime
// reports it, else the first of the usual graphical editors found on the search path.
std::optional<ProgramCommand> FindPlainTextEditor();

// Starts the plain-text editor with no file and does not wait for it. Returns an empty
// text on success, otherwise the sentence that says why no editor was started.
QString StartPlainTextEditor();
