// The network module's one entry point: the program's HTTP clients, the online engines'
// test and the local socket, behind NetworkModule.

#include "translation/networkmodule.h"

#include "core/networkexchange.h"
#include "networkmodule/onlinetest.h"
#include "networkmodule/servermodels.h"
#include "networkmodule/translationclient.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

#include <cstring>
#include <utility>

namespace {

// The JSON service's client keeps the system's connection settings; the web form's
// carries the program's own proxy, keeps cookies in memory and follows no redirect. Both
// are made at their first use.
class ServiceClients final : public TranslationRequests
{
public:
    // The two lambdas keep this object's address and make a network client when m_client asks for
    // one, so the object must stay where it was built.
    ServiceClients(ServiceSettings settings, std::optional<BuiltInServiceEndpoint> builtIn, ProxyAddress webFormProxy)
        : m_webFormProxy(std::move(webFormProxy)),
          m_client([this]() -> QNetworkAccessManager& { return jsonHttp(); },
                   [this]() -> QNetworkAccessManager& { return webFormHttp(); }, std::move(settings))
    {
        if (builtIn)
            m_client.useBuiltInService(std::move(*builtIn));
    }

    // The calls from here to lastDirection go straight to m_client, which holds the answer state
    // they report.
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                      const AnswerStream* stream) override
    {
        return m_client.translate(text, sourceCode, targetCode, stream);
    }
    QString DetectLanguage(const QString& text) override { return m_client.DetectLanguage(text); }
    QString lastAnswer() const override { return m_client.lastAnswer(); }
    std::optional<DictionaryEntry> lastEntry() const override { return m_client.lastEntry(); }
    Direction lastDirection() const override { return m_client.lastDirection(); }

    void setWebFormProxy(const ProxyAddress& proxy) override
    {
        // The address is kept even when no web form client exists yet, since webFormHttp() reads
        // it when it makes one. An existing client is switched at once and keeps its cookies. The
        // JSON client is not affected.
        m_webFormProxy = proxy;
        if (m_webFormHttp)
            m_webFormHttp->setProxy(NetworkProxyFor(proxy));
    }

private:
    QNetworkAccessManager& webFormHttp()
    {
        if (!m_webFormHttp) {
            m_webFormHttp = new QNetworkAccessManager(&m_owner);
            m_webFormHttp->setCookieJar(new QNetworkCookieJar(m_webFormHttp));
            // A redirect comes back as the reply itself instead of being followed.
            m_webFormHttp->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            m_webFormHttp->setProxy(NetworkProxyFor(m_webFormProxy));
        }
        return *m_webFormHttp;
    }

    QNetworkAccessManager& jsonHttp()
    {
        if (!m_jsonHttp)
            m_jsonHttp = new QNetworkAccessManager(&m_owner);
        return *m_jsonHttp;
    }

    // Members are destroyed in reverse order: m_client goes first, then m_owner deletes the
    // network clients as its children. Keeping m_client last means that it never outlives the
    // clients it reaches through its lambdas.
    QObject m_owner; // of the two clients
    QNetworkAccessManager* m_jsonHttp = nullptr;
    QNetworkAccessManager* m_webFormHttp = nullptr;
    ProxyAddress m_webFormProxy;
    TranslationClient m_client;
};

// Returns the listening server, whose owner ends the listening by destroying it, or null when
// another program answers on the path or the path can't be taken. The timeout limits just the
// probe of an existing socket.
std::unique_ptr<QObject> ListenLocal(const QString& path, int timeoutMs,
                                     std::function<void(const QByteArray& line)> onLine)
{
    // The socket's folder is the user's own (mode 0700), so the socket is too. (Qt's access
    // options would create the socket elsewhere and move it over one in use.)
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(path)) {
        // A socket left by a program that ended without removing it answers nobody.
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool answered = probe.waitForConnected(timeoutMs);
        // The order matters: the socket is removed only after nobody answered on it. Removing one
        // in use would leave its program running but out of reach for new connections.
        if (answered || !QLocalServer::removeServer(path) || !server->listen(path))
            return nullptr;
    }
    // A plain pointer is enough for the handler, because the connection belongs to the server and
    // ends with it.
    QLocalServer* listening = server.get();
    QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, onLine = std::move(onLine)] {
        // Takes all the connections waiting at this moment. The sockets are children of the
        // server, so any still open are deleted along with it.
        while (QLocalSocket* client = listening->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::readyRead, client, [client, onLine] {
                // A line can arrive in pieces. What has come so far stays in the socket's buffer
                // until a later readyRead brings the newline.
                if (!client->canReadLine())
                    return;
                // Trimming takes off the newline and also blanks at both ends, so " show \n"
                // reaches onLine as "show".
                const QByteArray line = client->readLine().trimmed();
                // One connection carries one line: anything sent after it is not read. The line is
                // already copied out, so the connection can be closed before onLine runs, however
                // long that takes.
                client->disconnectFromServer();
                onLine(line);
            });
            // Deletion is deferred because this signal can be emitted from within
            // disconnectFromServer(), while the readyRead handler of the same socket is still
            // running.
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    return server;
}

// True means that the bytes were written to the socket, not that the other side has acted on them.
// Connecting and writing each get the full timeout, so a call can take up to about twice
// timeoutMs.
bool SendLocal(const QString& path, const QByteArray& line, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The listener waits for this newline before it reads. The line must hold none itself, or just
    // the part before it would be delivered.
    socket.write(line + '\n');
    return socket.waitForBytesWritten(timeoutMs);
}

// Holds no state of its own, so one instance can serve all callers.
class Module final : public NetworkModule
{
public:
    std::unique_ptr<TranslationRequests> translationRequests(ServiceSettings settings,
                                                             std::optional<BuiltInServiceEndpoint> builtIn,
                                                             const ProxyAddress& webFormProxy) override
    {
        // Each call makes a separate set of clients, so cookies and last answers are not shared
        // between the returned objects.
        return std::make_unique<ServiceClients>(std::move(settings), std::move(builtIn), webFormProxy);
    }
    QFuture<OnlineTestOutcome> testOnlineEngine(const OnlineEngineChoice& choice, const ProxyAddress& proxy) override
    {
        return TestOnlineEngine(choice, proxy);
    }
    QFuture<ServerModelsOutcome> listServerModels(const OnlineEngineChoice& choice, const ProxyAddress& proxy) override
    {
        return ListServerModels(choice, proxy);
    }
    QFuture<QList<LocalModelServer>> findLocalModelServers(const QList<LocalModelServer>& places,
                                                           int timeoutMs) override
    {
        return FindLocalModelServers(places, timeoutMs);
    }
    std::unique_ptr<QObject> listenLocal(const QString& path, int timeoutMs,
                                         std::function<void(const QByteArray& line)> onLine) override
    {
        return ListenLocal(path, timeoutMs, std::move(onLine));
    }
    bool sendLocal(const QString& path, const QByteArray& line, int timeoutMs) override
    {
        return SendLocal(path, line, timeoutMs);
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that name. The version
// must be a non-null string.
extern "C" Q_DECL_EXPORT NetworkModule* tramlex_network_module(const char* version)
{
    static Module module;
    // The interface passes C++ and Qt types whose layout both sides must agree on, so anything but
    // an exact version match gives null. The module is static: callers must not delete it.
    return std::strcmp(version, TRAMLEX_VERSION) == 0 ? &module : nullptr;
}
