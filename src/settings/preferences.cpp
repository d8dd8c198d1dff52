#include "settings/preferences.h"

#include "settings/inifile.h"
#include "settings/settingsfile.h"

namespace {

const QString kLanguage = QStringLiteral("Language");
const QString kSource = QStringLiteral("Source");
const QString kTarget = QStringLiteral("Target");
const QString kStayOnTop = QStringLiteral("StayOnTop");
const QString kAutoScroll = QStringLiteral("AutoScroll");
const QString kWrapSource = QStringLiteral("WrapSource");
const QString kWrapTarget = QStringLiteral("WrapTarget");
const QString kCtrlSpace = QStringLiteral("CtrlSpaceTranslates");
const QString kGeometry = QStringLiteral("Geometry");
const QString kMaximized = QStringLiteral("Maximized");

const QString kEnglish = QStringLiteral("en");
const QString kChinese = QStringLiteral("zh");

// Tokens for the entries without a language; a catalogue code never starts with "*".
struct SpecialEntry
{
    ListChoice::Kind kind;
    QString token;
};
const SpecialEntry kSpecialEntries[] = {
    {ListChoice::Kind::DetectLanguage, QStringLiteral("*detect")},
    {ListChoice::Kind::AutoDetect, QStringLiteral("*auto")},
    {ListChoice::Kind::EnglishToChinese, QStringLiteral("*en-zh")},
    {ListChoice::Kind::ChineseToEnglish, QStringLiteral("*zh-en")},
};

QString Section()
{
    return QString::fromUtf16(kPreferencesSection);
}

std::optional<bool> ParseFlag(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    switch (ParseProfileInt(*text, -1)) {
    case 0:
        return false;
    case 1:
        return true;
    default:
        return std::nullopt;
    }
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<ListChoice> ParseChoice(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed();
    if (value.startsWith(u'*')) {
        for (const SpecialEntry& special : kSpecialEntries) {
            if (value == special.token)
                return ListChoice{special.kind, {}};
        }
        return std::nullopt;
    }
    return ListChoice{ListChoice::Kind::Language, value};
}

QString ChoiceText(const ListChoice& choice)
{
    for (const SpecialEntry& special : kSpecialEntries) {
        if (choice.kind == special.kind)
            return special.token;
    }
    return choice.code;
}

std::optional<QByteArray> ParseGeometry(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text->trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

Preferences ReadPreferences(const IniFile& ini)
{
    const QString section = Section();
    const auto text = [&](const QString& key) { return ini.value(section, key); };
    Preferences preferences;
    if (const auto language = text(kLanguage)) {
        const QString value = language->trimmed();
        if (value.compare(kEnglish, Qt::CaseInsensitive) == 0)
            preferences.english = true;
        else if (value.compare(kChinese, Qt::CaseInsensitive) == 0)
            preferences.english = false;
    }
    preferences.source = ParseChoice(text(kSource));
    preferences.target = ParseChoice(text(kTarget));
    preferences.stayOnTop = ParseFlag(text(kStayOnTop));
    preferences.autoScroll = ParseFlag(text(kAutoScroll));
    preferences.wrapSource = ParseFlag(text(kWrapSource));
    preferences.wrapTarget = ParseFlag(text(kWrapTarget));
    preferences.ctrlSpaceTranslates = ParseFlag(text(kCtrlSpace));
    preferences.geometry = ParseGeometry(text(kGeometry));
    preferences.maximized = ParseFlag(text(kMaximized));
    return preferences;
}

void SavePreferences(const QString& path, const Preferences& preferences)
{
    EditSettingsFile(path, [&preferences](SettingsEdit& edit) {
        IniFile& ini = edit.ini();
        const QString section = Section();
        const auto setFlag = [&](const QString& key, const std::optional<bool>& on) {
            if (on)
                ini.setValue(section, key, FlagText(*on));
        };
        const auto setChoice = [&](const QString& key, const std::optional<ListChoice>& choice) {
            if (choice)
                ini.setValue(section, key, ChoiceText(*choice));
        };
        if (preferences.english)
            ini.setValue(section, kLanguage, *preferences.english ? kEnglish : kChinese);
        setChoice(kSource, preferences.source);
        setChoice(kTarget, preferences.target);
        setFlag(kStayOnTop, preferences.stayOnTop);
        setFlag(kAutoScroll, preferences.autoScroll);
        setFlag(kWrapSource, preferences.wrapSource);
        setFlag(kWrapTarget, preferences.wrapTarget);
        setFlag(kCtrlSpace, preferences.ctrlSpaceTranslates);
        if (preferences.geometry)
            ini.setValue(section, kGeometry, QString::fromLatin1(preferences.geometry->toBase64()));
        setFlag(kMaximized, preferences.maximized);
    });
}
