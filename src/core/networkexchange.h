#pragma once

#include "core/modalwait.h"
#include "core/proxyaddress.h"
#include "core/replysizelimit.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkProxy;

// A complete HTTP reply, whatever its status.
struct HttpReply
{
    int status = 0;    // HTTP status code
    QByteArray reason; // reason phrase as the server sent it
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    // "HTTP/1.1 302 Found"
    QString statusLine() const;
};

// Why no usable reply came: which party failed and how. Each caller words it in a
// sentence of its own (the window in the interface language, the service in English).
struct NetworkFailure
{
    enum class Party
    {
        Server,
        Proxy, // a proxy of the program's own (not the system's)
    };
    enum class Kind
    {
        Refused,
        NotFound,
        Closed,
        TimedOut,               // the network layer gave up
        DeadlinePassed,         // the caller's deadline ended the wait
        TooLarge,               // the reply went over the size limit and was not read
        Undecodable,            // the compressed reply could not be unpacked
        Tls,                    // no secure connection could be made
        AuthenticationRejected, // the proxy refused the user name or password
        Cancelled,              // the program is quitting
        Stopped,                // the user stopped the wait (see WaitStopper)
        Other,
    };
    Party party = Party::Server;
    Kind kind = Kind::Other;
    QString detail; // the network layer's own description
};

struct ExchangeOptions
{
    QDeadlineTimer deadline{30000};
    qint64 maxReplyBytes = kMaxReplyBytes;
    // For a wait on the windows' thread: user input that arrives meanwhile is discarded,
    // not replayed afterwards (see ModalWait). Off on worker threads.
    bool discardUserInput = false;
    // For a reply read as it arrives (a stream of events): the body of a reply with a 2xx
    // status goes here piece by piece, in order, instead of into HttpReply::body; other
    // replies' bodies (an error's explanation) are read whole as usual. Returning false
    // stops the exchange there: the reply comes back with what was read before.
    std::function<bool(const QByteArray& bodyPart)> onBodyPart;
    // Lets the user end the wait (a reply still streaming): the failure is then Stopped.
    WaitStopper* stopper = nullptr;
};

// Either a reply (with any HTTP status) or the failure that kept it away.
struct ExchangeOutcome
{
    std::optional<HttpReply> reply;
    NetworkFailure failure;
};

// Sends one request and waits, in a local event loop, for its whole reply (or until
// onBodyPart stops it). The request is aborted when the deadline passes, or as soon as the
// reply is known to hold more than maxReplyBytes. A proxy that answers 407 (or reports its authentication as failed) is
// a failure of the proxy, not a reply.
ExchangeOutcome ExchangeHttp(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                             const QByteArray& body, const ExchangeOptions& options);

// Whether the manager sends its requests through a proxy of the program's own: a failed
// connection is then the proxy's.
bool UsesOwnProxy(const QNetworkAccessManager& manager);
// "host:port" of the URL's server (the host alone without a port) and of the manager's proxy.
QString HostOf(const QUrl& url);
QString ProxyNameOf(const QNetworkAccessManager& manager);
// The proxy for Qt's HTTP clients.
QNetworkProxy NetworkProxyFor(const ProxyAddress& proxy);
