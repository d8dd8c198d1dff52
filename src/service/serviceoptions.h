#pragma once

#include "service/apertiumengine.h"
#include "service/onlineengine.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

class QCommandLineParser;

// What tramlex-service's command line asks for.
struct ServiceOptions
{
    // --directions: list the offline directions and exit (nothing else is read).
    bool listDirections = false;
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
    QByteArray token;
    // --stdin-control: the token, then the online engine's settings, come as lines on the
    // standard input from the program that started the service, which the service
    // outlives by no more than the pipe's closing.
    bool stdinControl = false;
    // Set with --upstream: a LibreTranslate-compatible server.
    std::optional<OnlineEngineSettings> upstream;
    // --offline-idle: how long an offline direction's programs run without a request
    // (zero: as long as the service).
    std::chrono::milliseconds offlineIdle = ApertiumEngine::kDefaultIdleStop;
};

// Puts tramlex-service's options (with --help and --version) on parser.
void AddServiceOptions(QCommandLineParser& parser);
// The options of a command line that parser (given AddServiceOptions) has read, or why
// they cannot be taken, in words. Reads the token and key files named.
std::variant<ServiceOptions, QString> ReadServiceOptions(const QCommandLineParser& parser);
// Both for a whole command line, the program first. A line the parser cannot read
// (an unknown option, a value missing) gives the parser's words; help and version
// are not acted on.
std::variant<ServiceOptions, QString> ParseServiceOptions(const QStringList& arguments);
