/*
 * Accepts connections on the loopback address, cuts the incoming bytes into HTTP requests and
 * answers them as a test has set up. onReadyRead() collects bytes for each socket, records each
 * complete request, then takes a reply from the handler or the queue and passes it to answer(), at
 * once or after a delay. Chunked replies go on to sendChunks(), which can park the rest in m_held
 * until releaseHeld(). It all runs on the event loop, so a test has to keep that loop turning
 * while it waits.
 */
#include "fakehttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

QByteArray FakeHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> FakeHttpServer::Request::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QByteArray FakeHttpServer::Request::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray FakeHttpServer::Request::queryItem(const QByteArray& name) const
{
    const qsizetype q = target.indexOf('?');
    if (q < 0)
        return {};
    const QList<QByteArray> items = target.mid(q + 1).split('&');
    for (const QByteArray& item : items) {
        const qsizetype eq = item.indexOf('=');
        // An item without "=" matches by its whole text and gives an empty value, just as a
        // missing item does. For "/get?q=a%20b" the item q gives "a%20b", still encoded.
        if (item.left(eq < 0 ? item.size() : eq) == name)
            return eq < 0 ? QByteArray() : item.mid(eq + 1);
    }
    return {};
}

QByteArray PercentDecoded(const QByteArray& raw)
{
    // A "+" stays a plus sign; callers that read form data replace it themselves.
    return QByteArray::fromPercentEncoding(raw);
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so several servers can run side by side; port()
    // tells which one it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the fake service cannot listen on 127.0.0.1");
}

FakeHttpServer::~FakeHttpServer() = default;

QString FakeHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FakeHttpServer::enqueue(Reply reply)
{
    m_replies.push_back(std::move(reply));
}

void FakeHttpServer::setReply(Reply reply)
{
    // Dropping the queue leaves this reply as the only one, so it repeats from the next request
    // on.
    m_replies.clear();
    m_replies.push_back(std::move(reply));
}

FakeHttpServer::Reply FakeHttpServer::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.reason = status == 200 ? QByteArray("OK") : QByteArray("Error");
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    reply.body = body;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::page(const QByteArray& body, const QByteArray& contentType)
{
    Reply reply;
    if (!contentType.isEmpty())
        reply.headers = {{"Content-Type", contentType}};
    reply.body = body;
    return reply;
}

FakeHttpServer::Reply FakeHttpServer::status(int status, const QByteArray& reason,
                                             QList<QPair<QByteArray, QByteArray>> headers)
{
    Reply reply;
    reply.status = status;
    reply.reason = reason;
    reply.headers = std::move(headers);
    return reply;
}

bool FakeHttpServer::waitForRequests(int n, int timeoutMs)
{
    // n counts all requests recorded since the last clearRequests(), not new ones: with two there
    // already, waiting for 3 waits for one more. Events are handled in turns of at most 20 ms so
    // that the deadline is checked in between.
    QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_requests.size() >= n;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Both maps are keyed by the socket's pointer, so the entries must go before it is
        // deleted; otherwise releaseHeld() would write to a dead socket.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_held.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    // A request can arrive in several pieces, so bytes are kept for each socket until it is
    // complete.
    buffer += socket->readAll();
    // One read can also bring several requests on a kept-open connection; the loop goes on until
    // what remains is incomplete.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return at each line's end, which trimmed()
        // takes off.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.version = first.value(2);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray key = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({key, value});
            if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With the headers ending at 60 and a body of 5, 69
        // bytes are needed; until then nothing is removed and the next read parses the headers
        // again.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);

        Reply reply;
        // The handler goes before the queue, whose last reply is never taken out. With neither
        // set, the default Reply answers: 200 with an empty body.
        if (m_handler) {
            reply = m_handler(request);
        } else if (!m_replies.empty()) {
            reply = m_replies.front();
            if (m_replies.size() > 1)
                m_replies.pop_front();
        }
        // The request is recorded already; the connection stays open without an answer.
        if (reply.hang)
            return;
        if (reply.delayMs > 0) {
            // The socket may be deleted during the delay, and then the answer is dropped.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
                if (guarded)
                    answer(guarded, reply);
            });
        } else {
            answer(socket, reply);
        }
    }
}

void FakeHttpServer::answer(QTcpSocket* socket, const Reply& reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    bool hasLength = false;
    for (const auto& [key, value] : reply.headers) {
        out += key + ": " + value + "\r\n";
        // A length the reply sets itself is kept, even when it differs from the body's size.
        hasLength = hasLength || key.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!reply.chunks.isEmpty()) {
        socket->write(out + "Transfer-Encoding: chunked\r\n\r\n");
        socket->flush();
        sendChunks(socket, reply, 0);
        return;
    }
    if (!hasLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
    socket->flush();
}

void FakeHttpServer::sendChunks(QTcpSocket* socket, const Reply& reply, qsizetype from)
{
    // With five chunks and heldAfter 2, the first call sends chunks 0 and 1 and parks the reply at
    // 2. The call from releaseHeld() starts at 2, which is no longer below heldAfter, so it sends
    // the rest and ends the body.
    const qsizetype until = from < reply.heldAfter ? reply.heldAfter : reply.chunks.size();
    for (qsizetype i = from; i < until && i < reply.chunks.size(); ++i) {
        const QByteArray& chunk = reply.chunks.at(i);
        // The size is written in hexadecimal: 26 bytes give "1a". A chunk must not be empty,
        // because a size of 0 marks the end of the body.
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        socket->flush();
    }
    if (until < reply.chunks.size()) {
        m_held.insert(socket, {reply, until});
        return;
    }
    // Closing without the zero-size chunk lets the client see that the body is incomplete.
    if (reply.cutShort) {
        socket->disconnectFromHost();
        return;
    }
    socket->write("0\r\n\r\n");
    socket->flush();
}

void FakeHttpServer::releaseHeld()
{
    // Taken out first, because a socket that disconnects during the loop removes its entry from
    // m_held.
    const auto held = std::exchange(m_held, {});
    for (auto it = held.begin(); it != held.end(); ++it)
        sendChunks(it.key(), it.value().first, it.value().second);
}
