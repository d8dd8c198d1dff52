/*
 * Reads a chat completion, streamed or sent whole, and hands out the answer's text as it arrives.
 * ChatCompletionReader::add decides by the first byte that is not blank: a '{' means a whole JSON
 * body, kept until finish(), anything else an event stream, which EventStreamReader cuts into
 * events. take() reads each JSON object, and ModelAnswerText drops leading reasoning and outer
 * blanks before handOut() passes the text on. finish() must follow the last bytes, as it releases
 * what the stages still hold. Once an error object is found, later calls do nothing.
 */
#include "service/chatcompletion.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace {

const QString kReasoningStart = QStringLiteral("<think>");
const QString kReasoningEnd = QStringLiteral("</think>");

// Works on raw bytes, before any decoding; these four are the blanks JSON allows.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the text starts after its leading blanks.
qsizetype textStart(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return start;
}

} // namespace

// Returns the events these bytes complete and keeps the unfinished line. "data: a\n\ndata: b"
// gives the event "a"; "data: b" stays pending with m_scanned at 7.
QList<QByteArray> EventStreamReader::add(QByteArrayView bytes)
{
    m_pending.append(bytes);
    QList<QByteArray> events;
    qsizetype start = 0;
    for (;;) {
        // m_scanned counts from the start of the pending line, so it matters in the first round;
        // after that start has passed it.
        qsizetype end = std::max(start, m_scanned); // a long line comes in many pieces: read each once
        while (end < m_pending.size() && m_pending.at(end) != '\n' && m_pending.at(end) != '\r')
            ++end;
        // A CR at the end may be the first half of a CR LF.
        if (end >= m_pending.size() || (m_pending.at(end) == '\r' && end + 1 == m_pending.size())) {
            // A CR held back sits at this very offset and is looked at again with the next bytes.
            m_scanned = end - start;
            break;
        }
        // A CR that gets here has a byte after it, as the check above held back one at the end.
        const bool crlf = m_pending.at(end) == '\r' && m_pending.at(end + 1) == '\n';
        if (std::optional<QByteArray> data = takeLine(QByteArrayView(m_pending).sliced(start, end - start)))
            events.append(std::move(*data));
        start = end + (crlf ? 2 : 1);
    }
    // Removed in one go after the loop: start and the views given to takeLine refer to the buffer
    // as it was.
    m_pending.remove(0, start);
    return events;
}

// Treats the end of the stream as the end of the line and of the event. A pending lone CR is
// itself the closing blank line, so the second takeLine runs when no event has come out yet.
std::optional<QByteArray> EventStreamReader::finish()
{
    std::optional<QByteArray> data;
    if (!m_pending.isEmpty()) {
        const QByteArray line = std::exchange(m_pending, {});
        m_scanned = 0;
        data = takeLine(line.endsWith('\r') ? QByteArrayView(line).chopped(1) : QByteArrayView(line));
    }
    if (!data)
        data = takeLine({}); // the blank line that never came
    return data;
}

// Gives an event at a blank line and otherwise collects: "data: a", "data: b" and a blank line
// give "a\nb". Fields other than data are ignored.
std::optional<QByteArray> EventStreamReader::takeLine(QByteArrayView line)
{
    if (line.isEmpty()) {
        if (!m_hasData)
            return std::nullopt;
        m_hasData = false;
        return std::exchange(m_data, {});
    }
    if (line.front() == ':')
        return std::nullopt; // a comment (some servers keep the connection alive with them)
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    // One space belongs to the syntax; further ones are part of the value.
    if (value.startsWith(' '))
        value = value.sliced(1);
    // m_hasData is kept apart from m_data because an empty data line still makes an event.
    if (field == "data") {
        if (m_hasData)
            m_data.append('\n');
        m_data.append(value);
        m_hasData = true;
    }
    return std::nullopt;
}

// m_held changes its meaning with the state: undecided text in Start, a possible beginning of the
// end tag in Reasoning, trailing blanks in Answer. After a reasoning block the state returns to
// Start, so blanks or another block behind it are dropped too. Once in Answer, a tag is ordinary
// text.
QString ModelAnswerText::add(const QString& piece)
{
    if (m_state == State::Answer)
        return answer(piece);
    m_held += piece;
    for (;;) {
        if (m_state == State::Reasoning) {
            const qsizetype end = m_held.indexOf(kReasoningEnd);
            if (end < 0) {
                // The tag has 8 characters, so 7 are enough: "</thi" is kept and completed by
                // "nk>".
                m_held = m_held.right(kReasoningEnd.size() - 1); // the end tag may come in two pieces
                return {};
            }
            m_held.remove(0, end + kReasoningEnd.size());
            m_state = State::Start;
            continue;
        }
        const qsizetype start = textStart(m_held);
        const QStringView rest = QStringView(m_held).sliced(start);
        // "<th" waits for more, while "<b" cannot become the tag and goes out as the answer.
        if (rest.isEmpty() || (rest.size() < kReasoningStart.size() && kReasoningStart.startsWith(rest)))
            return {}; // blanks, or what may yet be the reasoning's tag
        if (rest.startsWith(kReasoningStart)) {
            m_held.remove(0, start + kReasoningStart.size());
            m_state = State::Reasoning;
            continue;
        }
        m_state = State::Answer;
        // m_held must be emptied first, since answer() puts it before the piece and would repeat
        // the text.
        return answer(std::exchange(m_held, {}).sliced(start));
    }
}

// Text still undecided in Start, such as a lone "<th", turns out to be the answer. Reasoning whose
// end tag did not come gives nothing.
QString ModelAnswerText::finish()
{
    if (m_state != State::Start)
        return {}; // the blanks held back at the end are not the translation's
    m_state = State::Answer;
    const QString held = std::exchange(m_held, {});
    return answer(held.sliced(textStart(held)));
}

// "a " gives "a" and holds the blank; a following "b" then gives " b". m_text gathers exactly what
// is returned.
QString ModelAnswerText::answer(const QString& piece)
{
    QString text = m_held + piece;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    m_held = text.sliced(end); // blanks go out only once more text follows them
    text.truncate(end);
    m_text += text;
    return text;
}

bool ChatCompletionReader::add(QByteArrayView bytes, const PartSink& onPart)
{
    if (m_error)
        return false;
    // Declared out here because bytes becomes a view of it and is read after the block.
    QByteArray streamed;
    if (!m_decided || m_whole) {
        m_body.append(bytes);
        if (m_decided)
            return true;
        qsizetype first = 0;
        while (first < m_body.size() && isBlank(m_body.at(first)))
            ++first;
        if (first == m_body.size())
            return true; // nothing but blanks yet
        m_decided = true;
        m_whole = m_body.at(first) == '{';
        if (m_whole)
            return true;
        // The stream reader gets everything held so far, including bytes of earlier calls that
        // were too few to decide on.
        streamed = std::exchange(m_body, {});
        bytes = streamed;
    }
    const QList<QByteArray> events = m_events.add(bytes);
    // An error drops the remaining events of this batch; parts handed out before it stay handed
    // out.
    for (const QByteArray& data : events) {
        if (!take(data, false, onPart))
            return false;
    }
    return true;
}

void ChatCompletionReader::finish(const PartSink& onPart)
{
    if (m_error)
        return;
    if (m_whole) {
        if (!take(m_body, true, onPart))
            return;
    } else if (const std::optional<QByteArray> last = m_events.finish()) {
        if (!take(*last, false, onPart))
            return;
    }
    // Comes after the last event, which may itself add to the text held back.
    handOut(m_answer.finish(), onPart);
}

// False means an error object was found. Data that is not a JSON object counts as an empty one and
// adds nothing.
bool ChatCompletionReader::take(const QByteArray& data, bool whole, const PartSink& onPart)
{
    if (!whole && data.trimmed() == "[DONE]") {
        m_done = true;
        return true;
    }
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    // The assignment is meant: it stores the error, if there is one, and tests for it.
    if ((m_error = ErrorObjectIn(object)))
        return false;
    // Without a first choice the lookups below yield empty values, so such an event passes without
    // text.
    const QJsonObject choice = object.value(QLatin1String("choices")).toArray().at(0).toObject();
    const QJsonObject message = choice.value(QLatin1String(whole ? "message" : "delta")).toObject();
    const QJsonValue content = message.value(QLatin1String("content"));
    // Reasoning models may send their reasoning apart from the answer, before it.
    for (const char* reasoning : {"reasoning_content", "reasoning"})
        m_started = m_started || !message.value(QLatin1String(reasoning)).toString().isEmpty();
    // An empty string also marks the answer as started; null does not. A whole reply is done with
    // its content, while a stream waits for [DONE].
    if (content.isString()) {
        m_started = true;
        handOut(m_answer.add(content.toString()), onPart);
        m_done = m_done || whole;
    }
    // Kept when a later event brings no reason.
    if (const QString reason = choice.value(QLatin1String("finish_reason")).toString(); !reason.isEmpty())
        m_finishReason = reason;
    return true;
}

// The sink may be empty; the text is still gathered in m_answer.
void ChatCompletionReader::handOut(const QString& part, const PartSink& onPart)
{
    if (onPart && !part.isEmpty())
        onPart(part);
}

// Brings three shapes to one object: an error object, an error string ("busy" becomes {"message":
// "busy"}) and a reply that is itself marked as an error. An "error" of null is no error.
std::optional<QJsonObject> ErrorObjectIn(const QJsonObject& reply)
{
    const QJsonValue error = reply.value(QLatin1String("error"));
    if (error.isObject())
        return error.toObject();
    if (error.isString())
        return QJsonObject{{QLatin1String("message"), error}};
    if (reply.value(QLatin1String("object")).toString() == u"error")
        return reply;
    return std::nullopt;
}

// No value means the body holds no list, unlike an empty list, which means no usable ids. The
// order is kept, and blank or repeated ids are left out.
std::optional<QStringList> ModelIds(const QByteArray& body)
{
    const QJsonValue data = QJsonDocument::fromJson(body).object().value(QLatin1String("data"));
    if (!data.isArray())
        return std::nullopt;
    QStringList ids;
    const QJsonArray models = data.toArray();
    for (const QJsonValue& model : models) {
        const QString id = model.toObject().value(QLatin1String("id")).toString().trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}
