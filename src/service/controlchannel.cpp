#include "service/controlchannel.h"

#include "service/engines.h"
#include "service/onlineengine.h"
#include "service/servicecontrol.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// A line longer than this is no message of the program's: the pipe is not read further.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

} // namespace

std::optional<QByteArray> ControlChannel::readToken(int fd)
{
    // Read a byte at a time so that nothing after the first line is taken from the pipe
    // before the channel watches it.
    QByteArray line;
    char byte = 0;
    while (line.size() < kMaxLineBytes) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        if (byte == '\n')
            break;
        line += byte;
    }
    const std::optional<ServiceControlMessage> message = ServiceControlMessage::fromLine(line);
    if (!message || message->kind != ServiceControlMessage::Kind::Token)
        return std::nullopt;
    return message->token;
}

ControlChannel::ControlChannel(int fd, ServiceEngines& engines, QObject* parent)
    : QObject(parent), m_fd(fd), m_engines(engines), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlChannel::readAvailable);
}

ControlChannel::~ControlChannel() = default;

void ControlChannel::readAvailable()
{
    char buffer[4096];
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        m_notifier->setEnabled(false);
        Q_EMIT closed();
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        apply(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
    if (m_pending.size() > kMaxLineBytes) {
        qWarning("tramlex-service: the control pipe sent a line too long to be a message; it is no longer read");
        m_notifier->setEnabled(false);
    }
}

void ControlChannel::apply(const QByteArray& line)
{
    applyMessage(line);
    std::fputs(kServiceControlAppliedLine, stdout);
    std::fflush(stdout);
}

void ControlChannel::applyMessage(const QByteArray& line)
{
    const std::optional<ServiceControlMessage> message = ServiceControlMessage::fromLine(line);
    if (!message) {
        qWarning("tramlex-service: a line on the control pipe was not understood");
        return;
    }
    switch (message->kind) {
    case ServiceControlMessage::Kind::Token:
        break; // the token is set once, at the start
    case ServiceControlMessage::Kind::OnlineEngine:
        m_online = CreateOnlineEngine(message->online);
        if (m_online && message->secretExpected)
            m_online->expectSecret();
        // After every offline engine: only what they leave goes online.
        m_engines.setOnlineEngine(m_online);
        break;
    case ServiceControlMessage::Kind::Secret:
        if (m_online)
            m_online->setSecret(message->secret);
        break;
    case ServiceControlMessage::Kind::Proxy:
        if (m_online)
            m_online->setProxy(message->proxy);
        break;
    }
}
