#pragma once

#include "service/dictionaryentry.h"
#include "service/engines.h"
#include "service/refusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The plain channel: how the program talks to its own built-in service (the paths are in
// servicewire.h). A request is one JSON object, read once; any length of text goes this
// way. An answer is JSON lines (one object a line, UTF-8, no escapes beyond JSON's own),
// so that it may come in parts:
//   {"part":"…"}                      zero or more: pieces of the translation, in order
//   {"done":true,"translation":"…","outcome":{…},"entry":{…}}   the last line
//   {"done":true,"refusal":"…","outcome":{…}}                    the last line of a refusal
//   {"done":true,"detection":{"language":"zh-CN","isReliable":true,"confidence":0.9}}
// The last line's translation, when it has one, is the whole translation; without it the
// parts are. An answer without its last line did not finish.

// What a translation or a detection is asked for. Detection needs only the text.
struct PlainRequest
{
    QString text;
    QString source; // empty: the unknown language
    QString target;

    QByteArray toJson() const;
    // Nothing when the body is not such an object (*problem says why, in English): no
    // text, or a code that is not a string.
    static std::optional<PlainRequest> fromJson(QByteArrayView body, QString* problem);
};

struct PlainAnswer
{
    bool done = false; // the last line has come
    QString translation;
    std::optional<ServiceOutcome> outcome;
    std::optional<DictionaryEntry> entry;
    QString refusal; // why none was given, in English; empty when one was
    std::optional<Detection> detection;
};

QByteArray PlainPartLine(const QString& part);
// The last line of an answer (done is implied).
QByteArray PlainLastLine(const PlainAnswer& answer);

// Reads an answer's lines as they come; a line not yet ended waits for the rest.
class PlainAnswerReader
{
public:
    void feed(QByteArrayView bytes);
    const PlainAnswer& answer() const { return m_answer; }
    // A line that is not a JSON object, or one after the last.
    bool malformed() const { return m_malformed; }

private:
    void readLine(QByteArrayView line);

    QByteArray m_pending;
    PlainAnswer m_answer;
    bool m_malformed = false;
};
