#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A small INI file that keeps every line it does not change. Section and key names
// match without regard to letter case. Values are cut to kMaxValueLength characters,
// as the profile functions this file format comes from do.
class IniFile
{
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    IniFile() = default;
    explicit IniFile(const QString& text);

    // Reads the file; a missing or unreadable file gives an empty one.
    static IniFile load(const QString& path);

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const
    {
        return value(section, key).value_or(fallback);
    }

    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Parses an integer as the profile functions do: leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". The whole
// text must be a number within 32 bits; anything else gives the fallback.
int ParseProfileInt(const QString& text, int fallback);
