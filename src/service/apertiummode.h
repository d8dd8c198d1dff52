#pragma once

#include "service/processchain.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One program of a translation pipeline and its arguments.
using ApertiumStage = ChainStage;

// The stages of a mode file: programs joined by "|", arguments quoted as in a shell.
// Every stage gets the null-flush option, "$1" becomes the generator's option for
// unmarked unknown words and "$2" is dropped. Nullopt (with *error) for anything
// beyond that (redirections, substitutions, command lists): a mode file is never given
// to a shell.
std::optional<std::vector<ApertiumStage>> ParseApertiumMode(const QString& modeText, QString* error = nullptr);

// A text cut into pieces of at most size characters that together give it back: after
// a blank line if there is one in the latter half of a piece, else after a line break,
// else after the end of a sentence, else after a space, else anywhere but inside a
// surrogate pair. Each piece goes through the pipeline as a request of its own.
QStringList ApertiumPieces(const QString& text, qsizetype size);

// Plain text as the pipeline's stream format: the stream's reserved characters escaped,
// line breaks, tabs and other control characters kept aside as blanks that pass through
// untouched, NUL characters dropped.
QByteArray ApertiumDeformat(const QString& text);
// The pipeline's output back to plain text.
QString ApertiumReformat(QByteArrayView stream);

// A text cut before what follows its last letter or digit when that holds a character the
// stream escapes or keeps aside ("Nice day ^_^", "Press Ctrl+^"): the tail goes around the
// pipeline, untouched, rather than through it. At the end of the stream such a blank breaks
// the stages (lrx-proc makes a broken word of an escaped "^" there, and the chunker then
// drops the rest of the stream), which then hold the text back until its deadline.
struct ApertiumText
{
    QString text; // what goes through the pipeline
    QString tail; // what follows the translation as it stands
};
ApertiumText SplitApertiumTail(const QString& text);
