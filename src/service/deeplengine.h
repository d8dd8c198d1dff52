#pragma once

#include "service/onlineengine.h"

// Translates through the DeepL API (POST /v2/translate) with the user's auth key: a key
// ending in ":fx" belongs to the free API, any other to the paid one, each at its own
// address. A language outside DeepL's list is refused before any text leaves the machine.
class DeepLEngine final : public OnlineEngine
{
public:
    explicit DeepLEngine(OnlineEngineSettings settings);

    // The whole request may hold 128 KiB; a piece of text stays well within, so that
    // the JSON around it (and its escapes) still fits.
    static constexpr qsizetype kMaxPieceBytes = 60 * 1024;

protected:
    Direction directionFor(const QString& sourceCode, const QString& targetCode,
                           const QDeadlineTimer& deadline) override;
    qsizetype pieceLimit(const QDeadlineTimer&) override { return kMaxPieceBytes; }
    LimitUnit limitUnit() const override { return LimitUnit::Utf8Bytes; }
    QString translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline) override;
    QString secretName() const override { return QStringLiteral("the auth key"); }
};
