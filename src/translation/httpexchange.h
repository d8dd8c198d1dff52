#pragma once

#include "core/replysizelimit.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

// A complete HTTP reply, whatever its status.
struct HttpReply
{
    int status = 0;       // HTTP status code
    QByteArray reason;    // reason phrase as the server sent it
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    // "HTTP/1.1 302 Found"
    QString statusLine() const;
};

// Sends one request and waits for its whole reply. The wait is modal: the windows keep
// painting, but user input that arrives meanwhile is discarded (not replayed later).
// The request is aborted when it has not finished within timeoutMs, or as soon as the
// reply is known to hold more than maxReplyBytes (an error naming the host).
//
// A reply with any HTTP status is returned. Failures to get a reply at all throw
// TramlexError with a sentence naming the host (or the proxy) and what went wrong;
// a quit of the program during the wait throws OperationCancelled.
HttpReply ExchangeModal(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body, int timeoutMs, qint64 maxReplyBytes = kMaxReplyBytes);

// True while ExchangeModal waits for a reply.
bool IsExchangeRunning();
