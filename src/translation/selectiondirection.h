#pragma once

#include <QString>

#include <optional>

// A direction of translation by catalogue codes.
struct Direction
{
    QString source;
    QString target;

    bool operator==(const Direction&) const = default;
};

// A text that is already in the target's language cannot be what the user wants translated
// into it: a Chinese text with a Chinese target, or an English text with an English target,
// is translated the other way round, between Chinese and English (a direction from
// Chinese into Chinese, a conversion between scripts, stands). The text's language is
// a detected code; the new target is the old source when that is of the other language,
// else Chinese ("zh") or English ("en"). Nothing when the direction stands as it is.
// Whether a text could be turned round for this target: it is Chinese or English.
bool MayTurnForTarget(const QString& targetCode);

std::optional<Direction> TurnedForText(const QString& textLanguage, const Direction& direction);
