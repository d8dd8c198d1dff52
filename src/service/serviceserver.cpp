#include "service/serviceserver.h"

#include "service/engines.h"
#include "service/requestcontext.h"
#include "service/requesthead.h"
#include "service/serviceprotocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;
// Connections attended to in one pass of the event loop; the rest in the next one.
constexpr int kEventBatch = 256;
// Bytes of further requests read while one is answered; past them the client waits.
constexpr qsizetype kPipelinedBytes = 64 * 1024;
// How long a closing connection may take to read the rest of what its client sent.
constexpr qint64 kLingerMs = 2000;

qint64 now()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

// Splits the first bytes off a buffer. Of the two parts the smaller is copied, the other
// keeps the buffer's memory: a request line or a body of megabytes is not copied again.
QByteArray takeFront(QByteArray& in, qsizetype bytes)
{
    QByteArray front;
    if (bytes >= in.size()) {
        front = std::move(in);
        in = QByteArray();
    } else if (bytes <= in.size() - bytes) {
        front = in.first(bytes);
        in.remove(0, bytes); // Qt moves the start of the data, no bytes
    } else {
        QByteArray rest = in.sliced(bytes);
        front = std::move(in);
        front.truncate(bytes);
        in = std::move(rest);
    }
    return front;
}

} // namespace

// Hands accepted descriptors to the server instead of wrapping them in sockets.
class ServiceServer::Listener final : public QTcpServer
{
public:
    explicit Listener(ServiceServer* server) : QTcpServer(server), m_server(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_server->admit(static_cast<int>(descriptor)); }

private:
    ServiceServer* m_server;
};

struct ServiceServer::Connection
{
    enum class Stage
    {
        Head,      // reading a request's line and headers
        Body,      // reading its body
        Answering, // the engines work on it
        Closing,   // the last reply goes out, then what the client still sends is read away
    };

    quint64 id = 0;
    int fd = -1; // -1 once dropped
    // What it waits for, and what the epoll set has of that.
    bool reading = true;
    bool writing = false;
    uint32_t watched = 0;
    Stage stage = Stage::Head;
    QByteArray in;
    qsizetype scanned = 0;  // of in, searched for the end of the head
    qsizetype lineEnd = -1; // where the request line ends in in, -1 when not yet come
    QByteArray out;
    qsizetype sent = 0;
    qint64 lastActivity = 0;
    quint64 activityOrder = 0; // which of two connections was active last
    qint64 requestStart = -1;  // when the current request's first byte came
    bool peerDone = false;     // the client will send nothing more
    bool lastRequest = false;  // the client asked for the connection to end after this reply
    bool shutDown = false;     // our sending side is closed
    qint64 bodyBytes = 0;
    ServiceRequest request;
    std::shared_ptr<RequestContext> context;
};

ServiceServer::ServiceServer(QByteArray token, const ServiceEngines& engines, QThreadPool& quickPool,
                             QThreadPool& longPool, ServiceLimits limits, QObject* parent)
    : QObject(parent), m_token(std::move(token)), m_engines(engines), m_quickPool(quickPool), m_longPool(longPool),
      m_limits(limits)
{
}

ServiceServer::~ServiceServer()
{
    close();
    // Work under way ends before the server it reports to.
    m_quickPool.waitForDone();
    m_longPool.waitForDone();
    delete m_events;
    if (m_epoll >= 0)
        ::close(m_epoll);
}

quint16 ServiceServer::listen(const QHostAddress& address, quint16 port)
{
    if (!m_listener) {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0)
            return 0;
        m_events = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
        connect(m_events, &QSocketNotifier::activated, this, &ServiceServer::onEvents);
        m_listener = new Listener(this);
        connect(m_listener, &QTcpServer::acceptError, this, [this] {
            // Out of descriptors: give up an idle connection and try again shortly.
            evictIdle();
            QTimer::singleShot(100, m_listener, &QTcpServer::resumeAccepting);
        });
        m_sweeper = new QTimer(this);
        m_sweeper->setInterval(500);
        connect(m_sweeper, &QTimer::timeout, this, &ServiceServer::sweep);
    }
    if (!m_listener->listen(address, port))
        return 0;
    m_sweeper->start();
    return m_listener->serverPort();
}

void ServiceServer::close()
{
    if (m_listener)
        m_listener->close();
    if (m_sweeper)
        m_sweeper->stop();
    for (auto& [id, connection] : m_connections)
        drop(id);
    m_connections.clear();
}

void ServiceServer::admit(int fd)
{
    if (m_live >= m_limits.maxConnections && !evictIdle()) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

    auto connection = std::make_unique<Connection>();
    const quint64 id = m_nextId++;
    connection->id = id;
    connection->fd = fd;
    connection->watched = EPOLLIN | EPOLLRDHUP;
    epoll_event event{};
    event.events = connection->watched;
    event.data.u64 = id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return;
    }
    touch(*connection);
    m_connections.emplace(id, std::move(connection));
    ++m_live;
}

void ServiceServer::onEvents()
{
    epoll_event events[kEventBatch];
    const int count = ::epoll_wait(m_epoll, events, kEventBatch, 0);
    for (int i = 0; i < count; ++i) {
        // An event of this batch may have dropped a connection that has others in it:
        // they are found by id, and a dropped one is passed over.
        const auto it = m_connections.find(events[i].data.u64);
        if (it == m_connections.end() || it->second->fd < 0)
            continue;
        Connection& c = *it->second;
        const uint32_t what = events[i].events;
        // A hang-up or an error is told whatever is watched: reading sees the end or the
        // error the way it sees them without one.
        if (c.reading && (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
            readFrom(c);
        if (c.fd >= 0 && c.writing && (what & (EPOLLOUT | EPOLLHUP | EPOLLERR)))
            flush(c);
        // Reset, or shut both ways: nothing can reach its client any more, and the set
        // would report it on every pass.
        if (c.fd >= 0 && (what & (EPOLLHUP | EPOLLERR)))
            drop(c.id);
    }
}

void ServiceServer::watch(Connection& c, bool reading, bool writing)
{
    c.reading = reading;
    c.writing = writing;
    const uint32_t wanted = (reading ? uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) | (writing ? uint32_t(EPOLLOUT) : 0u);
    if (c.fd < 0 || wanted == c.watched)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = c.id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &event) == 0)
        c.watched = wanted;
}

void ServiceServer::touch(Connection& c)
{
    c.lastActivity = now();
    c.activityOrder = ++m_activityOrder;
}

void ServiceServer::readFrom(Connection& c)
{
    char chunk[kReadChunk];
    for (int round = 0; round < 4; ++round) {
        if (c.stage == Connection::Stage::Answering && c.in.size() >= kPipelinedBytes) {
            watch(c, false, c.writing);
            break;
        }
        const ssize_t n = ::recv(c.fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            touch(c);
            if (c.stage != Connection::Stage::Closing) {
                if (c.stage == Connection::Stage::Head && c.in.size() + n > kReadChunk * 16 && !headRoomFor(c, n)) {
                    refuse(c, 503, "Too many large requests at once");
                    return;
                }
                c.in.append(chunk, n);
            }
            if (n < qsizetype(sizeof(chunk)))
                break;
            continue;
        }
        if (n == 0) {
            c.peerDone = true;
            watch(c, false, c.writing);
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        drop(c.id);
        return;
    }
    if (c.peerDone) {
        if (c.stage == Connection::Stage::Closing) {
            if (c.out.isEmpty())
                drop(c.id);
            return;
        }
        // A client that goes while its request is answered no longer wants the answer,
        // unless it said that request was its last: then it only stopped sending.
        if (c.stage == Connection::Stage::Answering && !c.lastRequest) {
            drop(c.id);
            return;
        }
    }
    process(c);
}

bool ServiceServer::headRoomFor(const Connection& c, qsizetype more) const
{
    // The heads not yet read whole share one allowance: before its token is checked, a
    // request may hold no more than that, however many connections send one.
    qint64 held = more;
    for (const auto& [id, other] : m_connections) {
        if (other->fd >= 0 && other->stage == Connection::Stage::Head)
            held += other->in.size();
    }
    Q_UNUSED(c);
    return held <= m_limits.maxRequestLineBytes + m_limits.maxHeaderBytes;
}

void ServiceServer::process(Connection& c)
{
    while (c.fd >= 0) {
        if (c.stage == Connection::Stage::Head) {
            // Blank lines before a request are let pass.
            qsizetype skip = 0;
            while (skip < c.in.size() && (c.in[skip] == '\r' || c.in[skip] == '\n'))
                ++skip;
            if (skip > 0) {
                c.in.remove(0, skip);
                c.scanned = 0;
                c.lineEnd = -1;
            }
            if (c.in.isEmpty()) {
                c.requestStart = -1;
                if (c.peerDone)
                    finish(c);
                return;
            }
            if (c.requestStart < 0)
                c.requestStart = now();
            // Each byte is searched once, however many reads a long request line takes;
            // the head cannot end before its first line does.
            if (c.lineEnd < 0)
                c.lineEnd = c.in.indexOf('\n', c.scanned);
            const qsizetype end = c.lineEnd < 0 ? -1 : HeadEnd(c.in, std::max<qsizetype>(c.lineEnd, c.scanned - 2));
            if (end < 0) {
                c.scanned = c.in.size();
                if (c.lineEnd < 0 && c.in.size() > m_limits.maxRequestLineBytes) {
                    refuse(c, 414, "URI Too Long");
                } else if (c.lineEnd >= 0 && c.in.size() - c.lineEnd > m_limits.maxHeaderBytes) {
                    refuse(c, 431, "Request Header Fields Too Large");
                } else if (c.peerDone) {
                    drop(c.id);
                }
                return;
            }
            if (!parseHead(c, end))
                return;
            continue;
        }
        if (c.stage == Connection::Stage::Body) {
            if (c.in.size() < c.bodyBytes) {
                if (c.peerDone)
                    drop(c.id);
                return;
            }
            c.request.body = takeFront(c.in, c.bodyBytes);
            dispatch(c);
        }
        return;
    }
}

bool ServiceServer::parseHead(Connection& c, qsizetype end)
{
    const HeadLimits limits{m_limits.maxRequestLineBytes, m_limits.maxHeaderBytes, m_limits.maxBodyBytes};
    RequestHead head = ParseRequestHead(takeFront(c.in, end), limits, m_token);
    c.scanned = 0;
    c.lineEnd = -1;
    if (head.verdict == RequestHead::Verdict::Refused) {
        refuse(c, head.status, head.reason);
        return false;
    }
    if (head.verdict == RequestHead::Verdict::TokenRefused) {
        send(c, SerializeReply(TokenRefusal(head.path), true));
        finish(c);
        return false;
    }
    c.lastRequest = head.lastRequest;
    c.bodyBytes = head.bodyBytes;
    c.request = {};
    c.request.method = std::move(head.method);
    c.request.path = std::move(head.path);
    c.request.query = std::move(head.query);
    if (head.expectsContinue && c.bodyBytes > c.in.size())
        send(c, QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
    c.stage = Connection::Stage::Body;
    return c.fd >= 0;
}

void ServiceServer::dispatch(Connection& c)
{
    c.stage = Connection::Stage::Answering;
    c.requestStart = -1;
    auto context = std::make_shared<RequestContext>(QDeadlineTimer(m_limits.requestDeadlineMs));
    c.context = context;
    auto request = std::make_shared<ServiceRequest>(std::move(c.request));
    c.request = {};
    // The request is read and its engine chosen once, on the quick lane (this thread
    // serves every connection); the answer is worked out on the lane the engine needs.
    // The reply goes back by a queued call to this thread: the worker never touches the
    // connection, and a reply for a connection that has gone finds nothing to go to. (The
    // destructor waits for the quick pool first, so work handed on to the long pool is
    // waited for too.)
    m_quickPool.start([this, id = c.id, request, context, close = c.lastRequest] {
        auto prepared = std::make_shared<PreparedRequest>();
        {
            const RequestContext::Scope scope(context);
            *prepared = PrepareServiceRequest(*request, m_engines);
        }
        request->body.clear(); // the text lives on in the prepared request alone
        request->query.clear();
        const std::function<void()> answer = [this, id, prepared, context, close] {
            // The plain channel's parts go out as the engine hands them on: the head and
            // each part as a chunk, then the last line and the end.
            bool streaming = false;
            const AnswerLineSink onLine = [this, id, close, &streaming](const QByteArray& line) {
                QByteArray bytes = streaming
                                       ? QByteArray()
                                       : SerializeStreamHead(QByteArray(kPlainAnswerType) + "; charset=utf-8", close);
                streaming = true;
                bytes += StreamChunk(line);
                QMetaObject::invokeMethod(
                    this, [this, id, bytes = std::move(bytes)] { deliverPart(id, bytes); }, Qt::QueuedConnection);
            };
            QByteArray message;
            {
                const RequestContext::Scope scope(context);
                const ServiceReply reply = AnswerPreparedRequest(*prepared, m_engines, onLine);
                message = streaming ? StreamChunk(reply.body) + kStreamEnd : SerializeReply(reply, close);
            }
            QMetaObject::invokeMethod(
                this, [this, id, message = std::move(message)] { deliver(id, message); }, Qt::QueuedConnection);
        };
        if (prepared->lane() == RequestLane::Long)
            m_longPool.start(answer);
        else
            answer();
    });
}

void ServiceServer::deliver(quint64 id, const QByteArray& message)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second->fd < 0)
        return;
    Connection& c = *it->second;
    if (c.stage != Connection::Stage::Answering)
        return;
    c.context.reset();
    send(c, message);
    if (c.fd < 0)
        return;
    if (c.lastRequest) {
        finish(c);
        return;
    }
    c.stage = Connection::Stage::Head;
    if (!c.peerDone)
        watch(c, true, c.writing);
    process(c);
}

void ServiceServer::deliverPart(quint64 id, const QByteArray& bytes)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second->fd < 0)
        return;
    Connection& c = *it->second;
    if (c.stage == Connection::Stage::Answering)
        send(c, bytes);
}

void ServiceServer::refuse(Connection& c, int status, const QByteArray& reason)
{
    ServiceReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = reason + '\n';
    send(c, SerializeReply(reply, true));
    finish(c);
}

void ServiceServer::send(Connection& c, const QByteArray& message)
{
    c.out += message;
    flush(c);
}

void ServiceServer::flush(Connection& c)
{
    while (c.sent < c.out.size()) {
        const ssize_t n =
            ::send(c.fd, c.out.constData() + c.sent, static_cast<size_t>(c.out.size() - c.sent), MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += n;
            touch(c);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(c, c.reading, true);
            return;
        }
        drop(c.id);
        return;
    }
    c.out.clear();
    c.sent = 0;
    watch(c, c.reading, false);
    if (c.stage == Connection::Stage::Closing && !c.shutDown) {
        // The reply is out: say so, then read away what the client still sends so that
        // closing does not reset the connection under a reply it has yet to read.
        ::shutdown(c.fd, SHUT_WR);
        c.shutDown = true;
        touch(c);
        if (c.peerDone)
            drop(c.id);
    }
}

void ServiceServer::finish(Connection& c)
{
    if (c.fd < 0)
        return;
    c.stage = Connection::Stage::Closing;
    c.in.clear();
    c.in.squeeze();
    if (!c.peerDone)
        watch(c, true, c.writing);
    flush(c);
}

void ServiceServer::drop(quint64 id)
{
    const auto it = m_connections.find(id);
    if (it == m_connections.end() || it->second->fd < 0)
        return;
    Connection& c = *it->second;
    if (c.context)
        c.context->cancel();
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.fd = -1;
    --m_live;
    // The entry goes once whatever called this has returned.
    QMetaObject::invokeMethod(
        this, [this, id] { m_connections.erase(id); }, Qt::QueuedConnection);
}

void ServiceServer::sweep()
{
    const qint64 at = now();
    std::vector<std::pair<quint64, int>> expired; // id, 0: drop, else the status to refuse with
    for (const auto& [id, c] : m_connections) {
        if (c->fd < 0)
            continue;
        const qint64 quiet = at - c->lastActivity;
        switch (c->stage) {
        case Connection::Stage::Head:
            if (c->requestStart >= 0 && at - c->requestStart > m_limits.headerTimeoutMs)
                expired.emplace_back(id, 408);
            else if (quiet > m_limits.idleTimeoutMs)
                expired.emplace_back(id, 0);
            break;
        case Connection::Stage::Body:
            if (quiet > m_limits.idleTimeoutMs)
                expired.emplace_back(id, 408);
            break;
        case Connection::Stage::Answering:
            if (!c->out.isEmpty() && quiet > m_limits.idleTimeoutMs)
                expired.emplace_back(id, 0);
            break;
        case Connection::Stage::Closing:
            if (quiet > (c->out.isEmpty() ? kLingerMs : qint64(m_limits.idleTimeoutMs)))
                expired.emplace_back(id, 0);
            break;
        }
    }
    for (const auto& [id, status] : expired) {
        const auto it = m_connections.find(id);
        if (it == m_connections.end() || it->second->fd < 0)
            continue;
        if (status == 0)
            drop(id);
        else
            refuse(*it->second, status, "Request Timeout");
    }
}

bool ServiceServer::evictIdle()
{
    // Ones already closing first, then those waiting for a request, then those whose
    // request has not come whole; never one whose request is worked on.
    Connection* best = nullptr;
    int bestRank = 3;
    for (const auto& [id, c] : m_connections) {
        if (c->fd < 0)
            continue;
        int rank = 3;
        if (c->stage == Connection::Stage::Closing)
            rank = 0;
        else if (c->stage == Connection::Stage::Head && c->in.isEmpty() && c->out.isEmpty())
            rank = 1;
        else if (c->stage == Connection::Stage::Head && c->out.isEmpty())
            rank = 2;
        if (rank < bestRank || (rank == bestRank && best && c->activityOrder < best->activityOrder)) {
            best = c.get();
            bestRank = rank;
        }
    }
    if (!best)
        return false;
    drop(best->id);
    return true;
}
