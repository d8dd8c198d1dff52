#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Plain-text files as the panes load and save them.
//
// Reading: a byte-order mark FF FE (UTF-16 little-endian), FE FF (UTF-16 big-endian) or
// EF BB BF (UTF-8) decides the encoding and is not part of the text. Without a mark the
// bytes are UTF-8 when they are valid UTF-8; otherwise they are taken for a Chinese
// legacy encoding (GB18030 or Big5, decoded strictly by iconv, with uchardet choosing
// when both fit) and, when neither fits, for ISO-8859-1, which keeps every byte. Every
// CR LF, lone CR and lone LF becomes one line break ("\n").
//
// Writing: the text with CR LF between its lines, nothing after the last line, UTF-8
// without a byte-order mark.

// The largest file the panes load: bigger files are no texts a user edits in a pane.
inline constexpr qint64 kMaxTextFileBytes = qint64(64) * 1024 * 1024;

// The encoding a file's bytes were read in (for tests and messages).
enum class TextEncoding
{
    Utf16LE,
    Utf16BE,
    Utf8Bom,
    Utf8,
    Gb18030,
    Big5,
    Latin1
};

struct DecodedText
{
    QString text; // lines separated by "\n"
    TextEncoding encoding;
};

DecodedText DecodeTextFile(QByteArrayView bytes);

// The bytes a text is saved as; its line breaks (CR LF, CR or LF) are written as CR LF.
QByteArray EncodeTextFile(const QString& text);

// Reads and decodes a file. Throws TramlexError naming the file and the reason when it
// cannot be read, is not a regular file or is larger than kMaxTextFileBytes.
QString ReadTextFile(const QString& path);

// Replaces the file with the text, atomically: on any failure the previous file stays as
// it was. Throws TramlexError naming the file and the reason.
void WriteTextFile(const QString& path, const QString& text);
