#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A direction of translation by catalogue codes.
struct Direction
{
    QString source;
    QString target;

    bool operator==(const Direction&) const = default;
};

// The source code that asks for the text's language to be found at each translation
// (the source list's Auto-detect entry, `--from auto`, the popup's default).
inline constexpr char16_t kAutomaticSource[] = u"auto";
bool IsAutomaticSource(QStringView code);

// Whether a text could be turned round for this target: it is Chinese or English.
bool MayTurnForTarget(const QString& targetCode);

// A text that is already in the target's language cannot be what the user wants translated
// into it: a Chinese text with a Chinese target, or an English text with an English target,
// is translated the other way round, between Chinese and English (a direction from
// Chinese into Chinese, a conversion between scripts, stands). The text's language is
// a detected code; the new target is the old source when that is of the other language,
// else Chinese ("zh") or English ("en"). Nothing when the direction stands as it is.
std::optional<Direction> TurnedForText(const QString& textLanguage, const Direction& direction);

// The language a text is taken to be in by its letters alone, for a text the detector
// cannot settle (a word, a name): Chinese (zh-CN) for Han characters, Japanese for kana,
// Korean for Hangul, English for Latin letters; empty for a text with no letters at all
// (a number, punctuation).
QString LanguageByScript(QStringView text);

// The language a text's letters show it is in when they contradict the source chosen for it,
// which no engine can then take it from: Latin letters without Han characters for a
// Chinese source ("apple" as Chinese), Han characters without Latin letters for a source
// written in Latin letters (电脑 as English). Empty when the letters agree or cannot tell.
QString LanguageAgainstSource(QStringView text, const QString& source);

// The direction a text takes when its source is found automatically. textLanguage is the
// catalogue code it was found to be in (see LanguageByScript when the detector found
// none). One rule with TurnedForText: a Chinese text goes to English and an English text
// to Chinese when the target is the other of the two or the text's own language (a
// Chinese text into another Chinese script is a conversion and stands); any other text
// goes to the target. A text without a language goes nowhere: source and target are the
// target, and it comes back as it is.
Direction AutomaticDirection(const QString& textLanguage, const QString& target);
