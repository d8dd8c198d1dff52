#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include "service/serviceserver.h"
#include "service/servicetoken.h"

#include <memory>

class ServiceEngines;

// The translation service built into the program: its offline engines behind the same
// HTTP protocols as a remote service, on 127.0.0.1 at a free port. It has a thread of
// its own for the HTTP side and a bounded pool for the engines; nothing of it runs on
// the thread that creates it. It answers only requests that carry its per-run token in
// the header kTokenHeader.
class BuiltInService final
{
public:
    static constexpr const char* kTokenHeader = kServiceTokenHeader;

    // With the engines installed with the program (they load on first use).
    BuiltInService();
    explicit BuiltInService(std::unique_ptr<ServiceEngines> engines);
    ~BuiltInService();
    BuiltInService(const BuiltInService&) = delete;
    BuiltInService& operator=(const BuiltInService&) = delete;

    // Starts listening on 127.0.0.1 at a free port. False (with errorString()) when no
    // port could be had.
    bool start();
    // Starts listening on address at port (0: a free one), for the service run on its
    // own.
    bool start(const QHostAddress& address, quint16 port);
    // Before Start: the token to ask for instead of a new random one.
    void setToken(QByteArray token) { m_token = std::move(token); }

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString hostAndPort() const; // "127.0.0.1:PORT", "[::1]:PORT"
    const QByteArray& token() const { return m_token; }
    QString errorString() const { return m_error; }
    // The engines; their online engine may be replaced while the service runs.
    ServiceEngines& engines() { return *m_engines; }
    // How many long requests (translations) the engines work on at once; more wait their
    // turn. Quick ones (detection, script conversion, dictionaries) have workers of their
    // own and never wait behind them.
    int maxWorkers() const { return m_longPool.maxThreadCount(); }
    // Before start: how long a request is worked on before it is given up.
    void setRequestDeadline(int milliseconds) { m_limits.requestDeadlineMs = milliseconds; }
    // Before start: the limits of the HTTP side, for tests; the connection cap follows the
    // descriptor limit unless set here.
    ServiceLimits& limits() { return m_limits; }

    // The largest text the program sends (a text file it opens, percent-encoded: three
    // bytes for each byte of UTF-8) and the other fields of the web form beside it.
    static const qint64 kMaxRequestBytes;

private:
    std::unique_ptr<ServiceEngines> m_engines;
    QByteArray m_token;
    ServiceLimits m_limits;
    QThreadPool m_quickPool;
    QThreadPool m_longPool;
    QThread m_thread;
    ServiceServer* m_server = nullptr; // lives in m_thread
    QHostAddress m_address{QHostAddress::LocalHost};
    quint16 m_port = 0;
    QString m_error;
};
