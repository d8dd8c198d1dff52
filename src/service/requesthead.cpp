#include "service/requesthead.h"

#include "service/servicewire.h"

#include <QCryptographicHash>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

RequestHead refused(int status)
{
    RequestHead head;
    head.status = status;
    switch (status) {
    case 411:
        head.reason = "Length Required";
        break;
    case 413:
        head.reason = "Content Too Large";
        break;
    case 414:
        head.reason = "URI Too Long";
        break;
    case 431:
        head.reason = "Request Header Fields Too Large";
        break;
    case 505:
        head.reason = "HTTP Version Not Supported";
        break;
    default:
        head.reason = "Bad Request";
        break;
    }
    return head;
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    const QByteArray ha = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray hb = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    for (qsizetype i = 0; i < ha.size(); ++i)
        diff |= static_cast<unsigned char>(ha[i] ^ hb[i]);
    return diff == 0;
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The parts of a request line, or the status it is refused with.
struct RequestLine
{
    QByteArrayView method;
    QByteArrayView target; // origin form ("/path?query") or "*"
    QByteArrayView version;
    int status = 0;
};

RequestLine splitRequestLine(QByteArrayView line)
{
    RequestLine parts;
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1) {
        parts.status = 400;
        return parts;
    }
    parts.method = line.first(firstSpace);
    parts.target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    parts.version = line.sliced(lastSpace + 1);
    if (parts.version != "HTTP/1.1" && parts.version != "HTTP/1.0") {
        parts.status = parts.version.startsWith("HTTP/") ? 505 : 400;
        return parts;
    }
    // An absolute address names this server: only its path and query count.
    if (parts.target.startsWith("http://") || parts.target.startsWith("https://")) {
        const qsizetype slash = parts.target.indexOf('/', parts.target.indexOf("//") + 2);
        parts.target = slash < 0 ? QByteArrayView("/") : parts.target.sliced(slash);
    }
    if (!parts.target.startsWith('/') && parts.target != "*")
        parts.status = 400;
    return parts;
}

// What the header lines say that the service heeds.
struct HeaderFields
{
    std::optional<QByteArray> token; // the first header of that name
    QByteArray connection;           // every Connection header's options, each after a comma
    QByteArray expect;
    std::optional<QByteArray> length;
    bool transferEncoding = false;
};

// False when a line is malformed (no name, a folded line, a blank before the colon) or two
// lengths differ.
bool readHeaderLines(QByteArrayView lines, HeaderFields& fields)
{
    while (!lines.isEmpty()) {
        const qsizetype lf = lines.indexOf('\n');
        QByteArrayView line = lf < 0 ? lines : lines.first(lf);
        lines = lf < 0 ? QByteArrayView() : lines.sliced(lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line[0] == ' ' || line[0] == '\t' || line[colon - 1] == ' ' || line[colon - 1] == '\t')
            return false;
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare(kServiceTokenHeader, Qt::CaseInsensitive) == 0) {
            if (!fields.token)
                fields.token = value.toByteArray();
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            fields.connection.append(',').append(value);
        } else if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            fields.expect = value.toByteArray();
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            if (fields.length && *fields.length != value)
                return false;
            fields.length = value.toByteArray();
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            fields.transferEncoding = true;
        }
    }
    return true;
}

// The body's length from its header, -1 when the value is not a plain decimal number.
qint64 bodyLength(const std::optional<QByteArray>& length)
{
    if (!length)
        return 0;
    bool ok = false;
    const qint64 bytes = length->toLongLong(&ok);
    if (!ok || bytes < 0 || (!length->isEmpty() && !std::isdigit(static_cast<unsigned char>(length->at(0)))))
        return -1;
    return bytes;
}

// The query as bytes of its own. One that is most of the head takes the head's memory
// instead of a copy: it may be the whole text of a detection, several megabytes.
QByteArray takeQuery(QByteArray& head, QByteArrayView query)
{
    const qsizetype from = query.data() - head.constData();
    if (query.size() * 2 < head.size())
        return head.sliced(from, query.size());
    head.truncate(from + query.size());
    head.remove(0, from); // Qt moves the start of the data, no bytes
    return std::move(head);
}

} // namespace

RequestHead ParseRequestHead(QByteArray head, const HeadLimits& limits, QByteArrayView token)
{
    const qsizetype lf = head.indexOf('\n');
    const qsizetype lineEnd = lf < 0 ? head.size() : lf;
    QByteArrayView requestLine = QByteArrayView(head).first(lineEnd);
    if (requestLine.endsWith('\r'))
        requestLine.chop(1);
    if (requestLine.size() > limits.maxRequestLineBytes)
        return refused(414);
    if (head.size() - requestLine.size() > limits.maxHeaderBytes)
        return refused(431);
    const RequestLine line = splitRequestLine(requestLine);
    if (line.status != 0)
        return refused(line.status);
    HeaderFields fields;
    if (!readHeaderLines(QByteArrayView(head).sliced(std::min(lineEnd + 1, head.size())), fields))
        return refused(400);

    RequestHead result;
    result.method = line.method.toByteArray();
    result.http10 = line.version == "HTTP/1.0";
    result.lastRequest =
        result.http10 ? !hasToken(fields.connection, "keep-alive") : hasToken(fields.connection, "close");
    result.expectsContinue = !result.http10 && fields.expect.compare("100-continue", Qt::CaseInsensitive) == 0;
    const qsizetype question = line.target.indexOf('?');
    result.path = QUrl::fromPercentEncoding((question < 0 ? line.target : line.target.first(question)).toByteArray());
    if (question >= 0)
        result.query = takeQuery(head, line.target.sliced(question + 1)); // the views into head end here

    // The token first: nothing more of a stranger's request is looked at.
    if (token.isEmpty() || !fields.token || fields.token->isEmpty() || !sameSecret(*fields.token, token)) {
        result.verdict = RequestHead::Verdict::TokenRefused;
        result.status = 403;
        return result;
    }
    if (fields.transferEncoding)
        return refused(411);
    result.bodyBytes = bodyLength(fields.length);
    if (result.bodyBytes < 0)
        return refused(400);
    if (result.bodyBytes > limits.maxBodyBytes)
        return refused(413);
    result.verdict = RequestHead::Verdict::Accepted;
    return result;
}

qsizetype HeadEnd(QByteArrayView bytes, qsizetype from)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype at = from; at < size;) {
        const void* found = std::memchr(data + at, '\n', static_cast<size_t>(size - at));
        if (!found)
            return -1;
        const qsizetype lf = static_cast<const char*>(found) - data;
        if (lf + 1 < size && data[lf + 1] == '\n')
            return lf + 2;
        if (lf + 2 < size && data[lf + 1] == '\r' && data[lf + 2] == '\n')
            return lf + 3;
        at = lf + 1;
    }
    return -1;
}
