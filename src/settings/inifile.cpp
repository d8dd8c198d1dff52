#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace {

// "[name]" with blanks around allowed; returns the name or nothing.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return std::nullopt;
    return t.mid(1, t.size() - 2).trimmed();
}

int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 99;
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

} // namespace

IniFile::IniFile(const QString& text)
{
    m_crlf = text.contains(QStringLiteral("\r\n"));
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    if (normalized.endsWith(u'\n'))
        normalized.chop(1);
    if (!normalized.isEmpty())
        m_lines = normalized.split(u'\n');
}

IniFile IniFile::load(const QString& path, bool* ok)
{
    if (ok)
        *ok = true;
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError && ok)
        *ok = false;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    IniFile ini(QString::fromUtf8(bytes));
    ini.m_bom = bom;
    return ini;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    QString oneLine = value;
    oneLine.replace(u'\r', u' ');
    oneLine.replace(u'\n', u' ');
    const QString entry = key + u'=' + oneLine;

    // The reader takes the first matching key of any matching section: replace that one.
    // Otherwise the key goes after the last entry of the first matching section.
    bool inSection = false;
    bool firstSectionDone = false;
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        if (const auto name = sectionName(line)) {
            if (insertAt >= 0)
                firstSectionDone = true;
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && insertAt < 0)
                insertAt = i + 1;
            continue;
        }
        const QString trimmed = line.trimmed();
        if (!inSection || trimmed.isEmpty() || isComment(trimmed))
            continue;
        if (!firstSectionDone)
            insertAt = i + 1;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq >= 0 && trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            m_lines[i] = entry;
            return;
        }
    }
    if (insertAt >= 0) {
        m_lines.insert(insertAt, entry);
        return;
    }
    m_lines.append(u'[' + section + u']');
    m_lines.append(entry);
}

QString IniFile::text() const
{
    if (m_lines.isEmpty())
        return {};
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return m_lines.join(eol) + eol;
}

bool IniFile::save(const QString& path, QString* errorString) const
{
    const auto fail = [errorString](const QString& why) {
        if (errorString)
            *errorString = why;
        return false;
    };
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        const QFileInfo folderInfo(folder);
        if (!QDir().mkpath(folderInfo.absolutePath()) ||
            !QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The temporary file gets the final permissions before anything is written to it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    QByteArray bytes = text().toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (const QString& line : m_lines) {
        if (const auto name = sectionName(line)) {
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || isComment(trimmed))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq < 0)
            continue;
        if (trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString v = trimmed.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
            v = v.mid(1, v.size() - 2);
        return v.left(kMaxValueLength);
    }
    return std::nullopt;
}

int ParseProfileInt(const QString& text, int fallback)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text.at(i) == u'$' || text.at(i) == u'x' || text.at(i) == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return fallback;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text.at(i).unicode());
        if (digit >= base)
            return fallback;
        value = value * base + digit;
        if (value > qint64(std::numeric_limits<quint32>::max()) + 1)
            return fallback;
    }
    // Decimal or hexadecimal alike, the signed value must fit 32 bits: $FFFFFFFF is
    // out of range, not -1.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return fallback;
    return static_cast<int>(value);
}
