#pragma once

#include "core/proxyaddress.h"
#include "service/onlineenginesettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the desktop program tells the service it started for itself, one JSON object a
// line on the service's standard input: a pipe that only the two processes hold, so the
// token and the online engine's secret never show on a command line or in an
// environment. The first line is the token; the others may come at any time after it.
struct ServiceControlMessage
{
    enum class Kind
    {
        Token,        // token
        OnlineEngine, // online (kind None: offline only), secretExpected
        Secret,       // secret: the online engine's, once the keyring has answered
        Proxy,        // proxy: how the online engine is reached from now on
    };

    Kind kind = Kind::Token;
    QByteArray token;
    OnlineEngineSettings online;
    bool secretExpected = false; // the secret is on its way: requests wait for it
    QString secret;
    ProxyAddress proxy;

    // The line to write, with its line feed.
    QByteArray toLine() const;
    // A line as read (with or without its line feed); nullopt when it is not one of the
    // above.
    static std::optional<ServiceControlMessage> fromLine(const QByteArray& line);

    static ServiceControlMessage tokenMessage(const QByteArray& token);
    static ServiceControlMessage onlineEngineMessage(const OnlineEngineSettings& online, bool secretExpected);
    static ServiceControlMessage secretMessage(const QString& secret);
    static ServiceControlMessage proxyMessage(const ProxyAddress& proxy);
};

// The first line the service writes on its standard output once it listens, and how the
// desktop reads the address back from it ("127.0.0.1:PORT", "[::1]:PORT"; empty when the
// line is another one).
QByteArray ServiceListeningLine(const QString& hostAndPort);
QString ServiceAddressFromLine(const QByteArray& line);

// The line the service writes once it has taken a message after the token (understood or
// not): a request sent after it finds the message in force.
inline constexpr char kServiceControlAppliedLine[] = "Applied\n";
