/*
 * Listens to the reply's progress signal for as long as the object lives, remembers the first
 * breach of the limit and calls stop for it once; exceeded() also counts bytes waiting unread in
 * the reply.
 */
#include "core/replysizelimit.h"

#include <QLocale>
#include <QNetworkReply>

ReplySizeLimit::ReplySizeLimit(QNetworkReply& reply, qint64 maxBytes, std::function<void()> stop)
    : m_reply(reply), m_maxBytes(maxBytes)
{
    m_connection = QObject::connect(&reply, &QNetworkReply::downloadProgress,
                                    [this, stop = std::move(stop)](qint64 received, qint64 total) {
                                        // The total is -1 while the length is unknown, so only the
                                        // received count decides then.
                                        if (m_exceeded || (received <= m_maxBytes && total <= m_maxBytes))
                                            return;
                                        // Set before stop(), so that a progress signal raised from
                                        // within it returns above.
                                        m_exceeded = true;
                                        stop();
                                    });
}

ReplySizeLimit::~ReplySizeLimit()
{
    // The handler captures this, and the reply may outlive this object.
    QObject::disconnect(m_connection);
}

bool ReplySizeLimit::exceeded() const
{
    return m_exceeded || m_reply.bytesAvailable() > m_maxBytes;
}

QString ReplySizeLimit::limitText() const
{
    return QLocale::c().formattedDataSize(m_maxBytes, 0);
}
