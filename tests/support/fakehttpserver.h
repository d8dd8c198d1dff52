#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <utility>

// A real HTTP/1.1 server on 127.0.0.1 that stands in for the translation services.
// It answers from a queue of canned replies (the last one repeats), can delay or hang,
// and records every request exactly as it came over the wire.
class FakeHttpServer final : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;   // wait before answering
        bool hang = false; // never answer
        // A body sent in chunks (Transfer-Encoding: chunked) in place of body, each written
        // on its own: a stream of events, say.
        QList<QByteArray> chunks = {};
        int heldAfter = -1;    // only this many chunks go out until releaseHeld() (-1: all)
        bool cutShort = false; // the connection closes after the chunks, before the body's end
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;                            // path with query, as sent
        QByteArray version;                           // "HTTP/1.1"
        QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
        QByteArray body;
        QByteArray header(const QByteArray& name) const;              // the first one of that name
        QList<QByteArray> headerValues(const QByteArray& name) const; // every one of that name
        QByteArray path() const;                                      // target without the query
        QByteArray queryItem(const QByteArray& name) const;           // raw value of one query item
    };

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString hostAndPort() const;

    // Replies in order; the last one answers every later request.
    void enqueue(Reply reply);
    // Answers each request by what it asks, instead of from the queue (an empty
    // function: the queue again).
    void setHandler(std::function<Reply(const Request&)> handler) { m_handler = std::move(handler); }
    void setReply(Reply reply);
    static Reply json(const QByteArray& body, int status = 200);
    // A page with the given Content-Type (none when empty).
    static Reply page(const QByteArray& body, const QByteArray& contentType = "text/html; charset=utf-8");
    // An empty reply with that status line and headers.
    static Reply status(int status, const QByteArray& reason, QList<QPair<QByteArray, QByteArray>> headers = {});

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Waits (running the event loop) until n requests have arrived.
    bool waitForRequests(int n, int timeoutMs = 5000);
    // Sends the chunks held back (Reply::heldAfter) on every connection that holds some.
    void releaseHeld();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);
    void sendChunks(QTcpSocket* socket, const Reply& reply, qsizetype from);

    QTcpServer m_server;
    std::deque<Reply> m_replies;
    std::function<Reply(const Request&)> m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, std::pair<Reply, qsizetype>> m_held; // replies held back, and their next chunk
};

// Percent-decodes every %XX escape of a raw query value.
QByteArray PercentDecoded(const QByteArray& raw);
