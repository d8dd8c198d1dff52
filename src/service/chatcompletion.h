#pragma once

#include "service/engines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A model server's answer to a chat completion request, read as it arrives: server-sent
// events (text/event-stream) whose chunks each carry the next piece of the answer, or one
// whole completion from a server that does not stream. No network in here: the engine
// hands the bytes over as they come.

// The events of a server-sent event stream: each event's data, its data lines joined by
// line feeds. Lines end in CR LF, LF or CR; comments and other fields are skipped.
class EventStreamReader final
{
public:
    // The data of the events these bytes complete, in order.
    QList<QByteArray> add(QByteArrayView bytes);
    // At the end of the stream: the data of an event whose closing blank line never came
    // (servers that end with "data: [DONE]\n" alone).
    std::optional<QByteArray> finish();

private:
    // One line, without its line end; the data of the event it ends, if it ends one.
    std::optional<QByteArray> takeLine(QByteArrayView line);

    QByteArray m_pending;    // the bytes of a line not yet ended
    qsizetype m_scanned = 0; // how many of them are known to hold no line end
    QByteArray m_data;       // the data lines of the event so far
    bool m_hasData = false;
};

// The translation in a model's answer as it comes: blanks around it and a reasoning block
// at its start ("<think>…</think>", which some models send first) are left out, so that
// the parts handed out join to the translation.
class ModelAnswerText final
{
public:
    // The next piece of the answer; what of it may go out now (empty while undecided).
    QString add(const QString& piece);
    // At the end of the answer: what was still held back and belongs to the translation.
    QString finish();
    // Whether the answer so far is inside its reasoning block (it never got past it).
    bool inReasoning() const { return m_state == State::Reasoning; }
    // What went out so far: the translation.
    const QString& text() const { return m_text; }

private:
    enum class State
    {
        Start,     // nothing but blanks yet, or the start of a reasoning block's tag
        Reasoning, // inside the reasoning block
        Answer,
    };
    QString answer(const QString& piece);

    State m_state = State::Start;
    QString m_held; // Start, Reasoning: the answer so far; Answer: blanks at its end, held back
    QString m_text;
};

// A whole chat completion response, streamed or not, as a translation.
class ChatCompletionReader final
{
public:
    // The next bytes of the response body; the translation's parts they complete go to
    // onPart (when set). False once the response carries an error (see error()): nothing
    // after it is read.
    bool add(QByteArrayView bytes, const PartSink& onPart);
    // At the end of the body: what was held back goes out.
    void finish(const PartSink& onPart);

    // Whether the server said the answer is complete: "data: [DONE]", a finish_reason,
    // or a whole completion.
    bool ended() const { return m_done || !m_finishReason.isEmpty(); }
    // Why the model stopped ("stop", "length", "content_filter", ...); empty when it did
    // not say.
    const QString& finishReason() const { return m_finishReason; }
    // The error object the server sent in place of (or amid) the answer.
    const std::optional<QJsonObject>& error() const { return m_error; }
    // Whether any of the answer has come (even blanks or reasoning).
    bool started() const { return m_started; }
    bool inReasoning() const { return m_answer.inReasoning(); }
    // The translation so far.
    const QString& text() const { return m_answer.text(); }

private:
    // One event's data, or a whole completion: false when it is an error.
    bool take(const QByteArray& data, bool whole, const PartSink& onPart);
    void handOut(const QString& part, const PartSink& onPart);

    EventStreamReader m_events;
    ModelAnswerText m_answer;
    bool m_whole = false;   // the body is one JSON completion, not a stream
    bool m_decided = false; // the body's first byte has told which
    QByteArray m_body;      // the whole completion so far
    bool m_done = false;
    bool m_started = false;
    QString m_finishReason;
    std::optional<QJsonObject> m_error;
};

// The error object in a server's reply: {"error":{"message":…}}, {"error":"…"} (as an
// object with its message), or the reply itself when it says it is one ({"object":"error",
// "message":…}); nothing when the reply holds no error.
std::optional<QJsonObject> ErrorObjectIn(const QJsonObject& reply);

// The identifiers of the models a server lists (GET /models: {"data":[{"id":…},…]}), in
// the server's order; nothing when the reply is not such a list.
std::optional<QStringList> ModelIds(const QByteArray& body);
