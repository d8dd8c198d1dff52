#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QNetworkReply;

// The most a reply from outside may hold. A translation, or the page around one, is far
// smaller; a server sending more is broken or hostile, and reading it all could exhaust
// memory.
inline constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;

// Watches a reply while it downloads: as soon as its announced length (Content-Length) or
// the bytes received so far pass maxBytes, stop is called (to end the wait or abort).
class ReplySizeLimit final
{
public:
    ReplySizeLimit(QNetworkReply& reply, qint64 maxBytes, std::function<void()> stop);
    ~ReplySizeLimit();
    Q_DISABLE_COPY_MOVE(ReplySizeLimit)

    // Whether the reply went over the limit, also when it finished before any progress
    // was reported.
    bool exceeded() const;
    // The limit in words for messages: "64 MiB".
    QString limitText() const;

private:
    QNetworkReply& m_reply;
    qint64 m_maxBytes;
    bool m_exceeded = false;
    QMetaObject::Connection m_connection;
};
