#include "history/historystore.h"

#include <algorithm>

namespace {

// A field in double quotes, its own quotes doubled: how both formats carry separators, line
// breaks and quotes inside a field.
QString Quoted(const QString& field)
{
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool HasAny(const QString& text, QStringView characters)
{
    for (const QChar c : characters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

QString AnkiField(const QString& field)
{
    return HasAny(field, u"\t\r\n\"") || field.startsWith(u'#') ? Quoted(field) : field;
}

QString CsvField(const QString& field)
{
    return HasAny(field, u",\r\n\"") ? Quoted(field) : field;
}

// A text a spreadsheet would run as a formula keeps its first character as text: one that
// starts with a formula's sign, after blanks and line breaks too (spreadsheets skip them),
// the full-width signs among them. Control characters other than tabs and line breaks, and
// the marks that turn the direction of text, are shown as U+FFFD rather than written raw.
QString CsvText(QString text)
{
    static constexpr QStringView kFormulaStarts = u"=+-@\uFF1D\uFF0B\uFF0D\uFF20";
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        const bool control = (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (control || direction)
            c = QChar::ReplacementCharacter;
    }
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
    const bool formula = first != text.cend() && kFormulaStarts.contains(*first);
    if (formula || text.startsWith(u'\t') || text.startsWith(u'\r'))
        return CsvField(u'\'' + text);
    return CsvField(text);
}

// Local time with its offset from UTC, which a spreadsheet still reads as a date and time:
// "2024-03-01 16:00:00 +08:00".
QString CsvTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? u'-' : u'+';
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + sign +
           QStringLiteral("%1:%2")
               .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
               .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
}

} // namespace

QByteArray AnkiExport(const QList<HistoryEntry>& entries)
{
    QString text = QStringLiteral("#separator:tab\n#html:false\n");
    for (const HistoryEntry& entry : entries) {
        const QString back = entry.reading.isEmpty() ? entry.result : entry.reading + u'\n' + entry.result;
        text += AnkiField(entry.sourceText) + u'\t' + AnkiField(back) + u'\n';
    }
    return text.toUtf8();
}

QByteArray CsvExport(const QList<HistoryEntry>& entries)
{
    // The header in the interface language; the values as recorded (codes, engines' ids).
    QStringList header;
    for (const char* name :
         {QT_TRANSLATE_NOOP("CsvExport", "Time"), QT_TRANSLATE_NOOP("CsvExport", "Times"),
          QT_TRANSLATE_NOOP("CsvExport", "Source language"), QT_TRANSLATE_NOOP("CsvExport", "Target language"),
          QT_TRANSLATE_NOOP("CsvExport", "Source text"), QT_TRANSLATE_NOOP("CsvExport", "Result"),
          QT_TRANSLATE_NOOP("CsvExport", "Reading"), QT_TRANSLATE_NOOP("CsvExport", "Engine"),
          QT_TRANSLATE_NOOP("CsvExport", "Starred")})
        header.append(CsvField(QCoreApplication::translate("CsvExport", name)));
    QString text = header.join(u',') + QStringLiteral("\r\n");
    for (const HistoryEntry& entry : entries) {
        const QStringList fields = {
            CsvTime(entry.time),
            QString::number(entry.times),
            CsvField(entry.sourceCode),
            CsvField(entry.targetCode),
            CsvText(entry.sourceText),
            CsvText(entry.result),
            CsvText(entry.reading),
            CsvText(entry.engine),
            entry.starred ? QStringLiteral("1") : QStringLiteral("0"),
        };
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
