#pragma once

#include "service/onlineengine.h"

// Translates through MyMemory (GET /get): ISO 639-1 codes, zh-CN and zh-TW; texts of at
// most 500 bytes each; the user's e-mail, when given, raises the free daily quota. A
// spent quota is a refusal, never a translation.
class MyMemoryEngine final : public OnlineEngine
{
public:
    explicit MyMemoryEngine(OnlineEngineSettings settings);

    static constexpr qsizetype kMaxQueryBytes = 500;

protected:
    Direction directionFor(const QString& sourceCode, const QString& targetCode,
                           const QDeadlineTimer& deadline) override;
    qsizetype pieceLimit(const QDeadlineTimer&) override { return kMaxQueryBytes; }
    LimitUnit limitUnit() const override { return LimitUnit::Utf8Bytes; }
    QString translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline) override;
};
