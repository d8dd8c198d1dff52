/*
 * Decides whether a text already in the target's language is to be translated the other way,
 * between Chinese and English. Codes are first reduced to a family, so "zh" and "zh-TW" count as
 * one; other languages leave the direction alone.
 */
#include "translation/selectiondirection.h"

namespace {

enum class Family
{
    Other,
    Chinese,
    English
};

Family FamilyOf(const QString& code)
{
    if (code == u"zh" || code.startsWith(u"zh-"))
        return Family::Chinese;
    if (code == u"en" || code.startsWith(u"en-"))
        return Family::English;
    return Family::Other;
}

} // namespace

bool MayTurnForTarget(const QString& targetCode)
{
    return FamilyOf(targetCode) != Family::Other;
}

std::optional<Direction> TurnedForText(const QString& textLanguage, const Direction& direction)
{
    const Family text = FamilyOf(textLanguage);
    // A direction between two Chinese scripts is a conversion the user chose.
    if (text == Family::Other || text != FamilyOf(direction.target) || text == FamilyOf(direction.source))
        return std::nullopt;
    // English text with "zh-CN" to "en" gives "en" to "zh-CN"; with "fr" to "en" it gives "en" to
    // "zh".
    const Family other = text == Family::Chinese ? Family::English : Family::Chinese;
    Direction turned;
    turned.source = text == Family::English ? QStringLiteral("en") : textLanguage;
    if (FamilyOf(direction.source) == other)
        turned.target = direction.source;
    else
        turned.target = other == Family::English ? QStringLiteral("en") : QStringLiteral("zh");
    return turned;
}
