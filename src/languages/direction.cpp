/*
 * Chooses source and target languages from the language or script of the text itself. Codes are
 * first reduced to a family, Chinese, English or anything else, and the direction functions decide
 * mostly on families, so regional variants behave alike. Two other functions guess a language from
 * the scripts found in the text, and their codes have the form the direction functions take as
 * textLanguage. No state is kept between calls.
 */
#include "languages/direction.h"

#include "languages/languagetable.h"

namespace {

enum class Family
{
    Other,
    Chinese,
    English
};

Family FamilyOf(const QString& code)
{
    if (IsChinese(code) || code.startsWith(u"zh-"))
        return Family::Chinese;
    // The hyphen keeps out longer codes that merely begin with the same letters, such as "enm".
    if (code == u"en" || code.startsWith(u"en-"))
        return Family::English;
    return Family::Other;
}

} // namespace

bool IsAutomaticSource(QStringView code)
{
    return code == QStringView(kAutomaticSource);
}

bool MayTurnForTarget(const QString& targetCode)
{
    return FamilyOf(targetCode) != Family::Other;
}

// Gives a direction only when the text is in the target's family and not in the source's. With ja
// → en and English text, the old source is not Chinese, so the result is en → zh.
std::optional<Direction> TurnedForText(const QString& textLanguage, const Direction& direction)
{
    const Family text = FamilyOf(textLanguage);
    // A direction between two Chinese scripts is a conversion the user chose.
    if (text == Family::Other || text != FamilyOf(direction.target) || text == FamilyOf(direction.source))
        return std::nullopt;
    const Family other = text == Family::Chinese ? Family::English : Family::Chinese;
    Direction turned;
    turned.source = text == Family::English ? QStringLiteral("en") : textLanguage;
    if (FamilyOf(direction.source) == other)
        turned.target = direction.source;
    else
        turned.target = other == Family::English ? QStringLiteral("en") : QStringLiteral("zh");
    return turned;
}

namespace {

// The letters of a text by the scripts that tell the languages of this program's users apart.
struct Letters
{
    bool latin = false;
    bool han = false;
    bool kana = false;
    bool hangul = false;
};

Letters LettersOf(QStringView text)
{
    Letters letters;
    // Whole code points are needed: rarer Han characters take two UTF-16 units, and half a pair
    // has no script of its own.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            letters.kana = true;
            break;
        case QChar::Script_Hangul:
            letters.hangul = true;
            break;
        case QChar::Script_Han:
            letters.han = true;
            break;
        case QChar::Script_Latin:
            // Roman numeral signs such as "Ⅳ" are Latin script but not letters, so they do not
            // count.
            letters.latin = letters.latin || QChar::isLetter(c);
            break;
        default:
            break;
        }
    }
    return letters;
}

} // namespace

QString LanguageByScript(QStringView text)
{
    const Letters letters = LettersOf(text);
    if (letters.kana)
        return QStringLiteral("ja"); // kana is Japanese even among Han characters
    if (letters.hangul)
        return QStringLiteral("ko");
    if (letters.han)
        return QStringLiteral("zh-CN");
    return letters.latin ? QStringLiteral("en") : QString();
}

// Answers only when the script clearly contradicts the source; text mixing Han and Latin, like
// "hello 世界", gives an empty string.
QString LanguageAgainstSource(QStringView text, const QString& source)
{
    const Letters letters = LettersOf(text);
    if (letters.kana || letters.hangul)
        return {};
    if (IsChinese(source) && letters.latin && !letters.han)
        return QStringLiteral("en");
    if (ScriptOf(source) == QLocale::LatinScript && letters.han && !letters.latin)
        return QStringLiteral("zh-CN");
    return {};
}

Direction AutomaticDirection(const QString& textLanguage, const QString& target)
{
    // An unknown language yields a pair whose source equals its target.
    if (textLanguage.isEmpty())
        return {target, target};
    const Family text = FamilyOf(textLanguage);
    if (text == Family::Chinese && FamilyOf(target) == Family::Chinese) {
        // The same script, or Chinese in either ("zh"), has nothing to convert.
        if (textLanguage == target || ScriptOf(target) == QLocale::HanScript)
            return {textLanguage, QStringLiteral("en")};
        return {textLanguage, target};
    }
    if (text == Family::English && FamilyOf(target) == Family::English)
        return {QStringLiteral("en"), QStringLiteral("zh")};
    return {text == Family::English ? QStringLiteral("en") : textLanguage, target};
}
