#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class IniFile;

// An entry of the language lists as it is remembered: a language by its catalogue code,
// or one of the source list's leading entries, which have no language of their own.
struct ListChoice
{
    enum class Kind
    {
        Language,
        DetectLanguage, // found once, then shown
        AutoDetect,     // found at each translation
        EnglishToChinese,
        ChineseToEnglish
    };
    Kind kind = Kind::Language;
    QString code; // the catalogue code, for Kind::Language

    bool operator==(const ListChoice&) const = default;
};

// What the window remembers from one start to the next. A preference the file lacks, or
// holds in a form this program does not read, is empty: the window keeps its default.
struct Preferences
{
    std::optional<bool> english; // the interface language: English, else Chinese
    std::optional<ListChoice> source;
    std::optional<ListChoice> target;
    std::optional<bool> stayOnTop;
    std::optional<bool> autoScroll;
    std::optional<bool> wrapSource;
    std::optional<bool> wrapTarget;
    std::optional<bool> ctrlSpaceTranslates;
    std::optional<QByteArray> geometry; // as QWidget::saveGeometry gives it
    std::optional<bool> maximized;

    bool operator==(const Preferences&) const = default;
};

// The preferences have a section of their own in the settings file.
inline constexpr char16_t kPreferencesSection[] = u"Preferences";

Preferences ReadPreferences(const IniFile& ini);

// Writes every preference that has a value into the file's section (see EditSettingsFile:
// every other line stays as it was; throws TramlexError, and the file stays as it was,
// when it cannot be read or written).
void SavePreferences(const QString& path, const Preferences& preferences);
