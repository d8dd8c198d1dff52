#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <memory>
#include <unordered_map>

class QSocketNotifier;
class QThreadPool;
class QTimer;
class ServiceEngines;

// What the HTTP side of the service admits: how many connections, how long it waits for
// a client, and how large a request may be.
struct ServiceLimits
{
    int maxConnections = 256;
    int idleTimeoutMs = 10000;   // a kept-alive connection without a request, a stalled body or reply
    int headerTimeoutMs = 10000; // from a request's first byte to the end of its headers
    // The request line may carry the whole text (detection sends it in the address), so
    // it is as large as a body may be; the header lines are small.
    qint64 maxRequestLineBytes = 0;
    qint64 maxHeaderBytes = 64 * 1024;
    qint64 maxBodyBytes = 0;
    int requestDeadlineMs = 30000; // how long an answer is worked on
};

// The HTTP side of the built-in service, on the thread it lives in. Its connections are
// watched by one epoll set whose descriptor is the only one the thread's event loop polls,
// so that idle connections cost nothing while others are served. It reads one request
// at a time on each connection (so replies keep the order of their requests), checks the
// token as soon as the headers are in, and has the engines answer on the worker pool of
// the request's lane. A connection that closes before its reply cancels the request's
// context, unless its client said the request was its last one (a client may close its
// sending side and wait for the reply).
class ServiceServer final : public QObject
{
    Q_OBJECT

public:
    ServiceServer(QByteArray token, const ServiceEngines& engines, QThreadPool& quickPool, QThreadPool& longPool,
                  ServiceLimits limits, QObject* parent = nullptr);
    ~ServiceServer() override;

    // The port listened on, 0 when none could be had.
    quint16 listen(const QHostAddress& address, quint16 port);
    // Stops listening and closes every connection; work under way is cancelled.
    void close();

    int connectionCount() const { return m_live; }

private:
    struct Connection;
    class Listener;

    void admit(int fd);
    void onEvents();
    void watch(Connection& connection, bool reading, bool writing);
    void touch(Connection& connection);
    void readFrom(Connection& connection);
    void process(Connection& connection);
    bool parseHead(Connection& connection, qsizetype headEnd);
    void dispatch(Connection& connection);
    void deliver(quint64 id, const QByteArray& message);
    // A piece of a reply that is still being worked out (the answer streams).
    void deliverPart(quint64 id, const QByteArray& bytes);
    void refuse(Connection& connection, int status, const QByteArray& reason);
    void send(Connection& connection, const QByteArray& message);
    void flush(Connection& connection);
    void finish(Connection& connection);
    void drop(quint64 id);
    void sweep();
    bool evictIdle();
    bool headRoomFor(const Connection& connection, qsizetype more) const;

    QByteArray m_token;
    const ServiceEngines& m_engines;
    QThreadPool& m_quickPool;
    QThreadPool& m_longPool;
    ServiceLimits m_limits;
    Listener* m_listener = nullptr;
    int m_epoll = -1;
    QSocketNotifier* m_events = nullptr; // on m_epoll
    QTimer* m_sweeper = nullptr;
    quint64 m_nextId = 1;
    int m_live = 0;
    quint64 m_activityOrder = 0;
    std::unordered_map<quint64, std::unique_ptr<Connection>> m_connections;
};
