#pragma once

#include "core/networkexchange.h"

class QNetworkAccessManager;

// The program's requests to its services: one exchange (see ExchangeHttp), waited for
// modally on the windows' thread. The windows keep painting, but user input that arrives
// meanwhile is discarded (not replayed later). The request is aborted when it has not
// finished within timeoutMs, or as soon as the reply is known to hold more than
// maxReplyBytes.
//
// A reply with any HTTP status is returned. Failures to get a reply at all throw
// TramlexError with a sentence in the interface language naming the host (or the proxy)
// and what went wrong; a quit of the program during the wait throws OperationCancelled.
//
// onBodyPart gets a successful reply's body as it arrives (see ExchangeOptions); a
// stopper lets the user end the wait, which then throws AnswerStopped.
HttpReply ExchangeModal(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& verb,
                        const QByteArray& body, int timeoutMs, qint64 maxReplyBytes = kMaxReplyBytes,
                        std::function<bool(const QByteArray& bodyPart)> onBodyPart = {},
                        WaitStopper* stopper = nullptr);

// A failure in words, as ExchangeModal throws it.
QString DescribeNetworkFailure(const NetworkFailure& failure, const QString& host, const QString& proxy, int timeoutMs,
                               qint64 maxReplyBytes);
