#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A small INI file that keeps every line it does not change. Section and key names
// match without regard to letter case. Values are cut to kMaxValueLength characters,
// as the profile functions this file format comes from do.
//
// Written by hand rather than with QSettings (case-sensitive keys, rewrites the whole
// file in its own layout) or SimpleIni (drops stray lines and reflows blank ones): the
// user's own lines, comments and other sections must come back exactly as they were.
class IniFile
{
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    IniFile() = default;
    explicit IniFile(const QString& text);

    // Reads the file; a missing or unreadable file gives an empty one. With ok, a file
    // that exists but cannot be read sets it to false (a missing file is fine).
    static IniFile load(const QString& path, bool* ok = nullptr);

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const
    {
        return value(section, key).value_or(fallback);
    }

    // Replaces the value of the first matching key where it stands; a missing key is
    // added after the last entry of the first matching section, and a missing section is
    // added at the end of the file. Line breaks in the value become spaces: a value is
    // one line.
    void setValue(const QString& section, const QString& key, const QString& value);

    // The whole file as text, with the line breaks (LF or CR LF) it was read with.
    QString text() const;

    // Writes the whole file atomically: the new text goes to a temporary file that
    // replaces the old one only once it is complete. The file is readable by its owner
    // only, and a folder created for it as well. On failure returns false and leaves the
    // old file as it was.
    bool save(const QString& path, QString* errorString = nullptr) const;

    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    bool m_crlf = false;
    bool m_bom = false;
};

// Parses an integer as the profile functions do: leading blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X". The whole
// text must be a number within 32 bits; anything else gives the fallback.
int ParseProfileInt(const QString& text, int fallback);
