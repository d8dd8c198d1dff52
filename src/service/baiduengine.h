#pragma once

#include "service/onlineengine.h"

#include <QByteArray>

// Translates through Baidu's translation API (POST /api/trans/vip/translate) with the
// user's APP ID and secret key: each request signed, Baidu's own language codes, at most
// 6000 bytes of text a request, one result per line.
class BaiduEngine final : public OnlineEngine
{
public:
    explicit BaiduEngine(OnlineEngineSettings settings);

    static constexpr qsizetype kMaxQueryBytes = 6000;

    // The signature of a request: the lower-case hex MD5 of APP ID, text (UTF-8, before
    // any URL encoding), salt and secret key, in that order.
    static QByteArray Signature(const QString& appId, const QString& text, const QString& salt, const QString& secret);

protected:
    Direction directionFor(const QString& sourceCode, const QString& targetCode,
                           const QDeadlineTimer& deadline) override;
    qsizetype pieceLimit(const QDeadlineTimer&) override { return kMaxQueryBytes; }
    LimitUnit limitUnit() const override { return LimitUnit::Utf8Bytes; }
    QString translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline) override;
    QString missingSetting() const override;
    QString secretName() const override { return QStringLiteral("the secret key"); }
};
