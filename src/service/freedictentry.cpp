// FreeDict's entries: the text of each record as the database stores it, read for its
// pronunciation, its parts of speech and its senses.
#include "service/dictionaryformats.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// --- FreeDict -------------------------------------------------------------------------

DictionaryEntry FreeDictEntry(const QList<DictionaryRecord>& records)
{
    static const QRegularExpression pronunciation(QStringLiteral(R"(/([^/]+)/)"));
    static const QRegularExpression partOfSpeech(QStringLiteral(R"(<([^>]*)>)"));
    static const QRegularExpression tags(QStringLiteral(R"(\s*<[^>]*>)"));
    static const QRegularExpression numbering(QStringLiteral(R"(^\d+\.\s*)"));

    DictionaryEntry result;
    QString lastHeading;
    QSet<QString> seen;
    int shown = 0;
    for (const DictionaryRecord& record : records) {
        if (result.headword.isEmpty())
            result.headword = RecordField(record, 0);
        const QStringList lines = RecordField(record, 1).split(u'\n');
        if (lines.isEmpty())
            continue;
        const QString header = lines.front();
        if (result.reading.isEmpty()) {
            if (const QRegularExpressionMatch m = pronunciation.match(header); m.hasMatch())
                result.reading = u'/' + m.captured(1) + u'/';
        }
        const QRegularExpressionMatch pos = partOfSpeech.match(header);
        const QString heading = pos.hasMatch() ? pos.captured(0) : QString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const qsizetype indent =
                std::find_if(line.begin(), line.end(), [](QChar c) { return !c.isSpace(); }) - line.begin();
            QString sense = line.trimmed();
            // Notes, examples, synonyms and cross references are indented further, or
            // say what they are.
            if (sense.isEmpty() || indent > 1 || sense.startsWith(QLatin1String("see:")) || sense.startsWith(u'"'))
                continue;
            sense.remove(tags).remove(numbering);
            sense = sense.trimmed();
            if (sense.isEmpty() || seen.contains(sense))
                continue;
            seen.insert(sense);
            // Line 1 prefers a sense without a label of field or register ("[adm.] ...").
            if (result.equivalent.isEmpty() || (result.equivalent.startsWith(u'[') && !sense.startsWith(u'[')))
                result.equivalent = sense;
            if (shown >= kMostSenses)
                continue;
            // Senses of one part of speech share a group under it; one without any joins
            // the group before it.
            if ((!heading.isEmpty() && heading != lastHeading) || result.groups.isEmpty()) {
                result.groups.append({heading, heading.isEmpty() ? QString() : pos.captured(1), {}, {}});
                if (!heading.isEmpty())
                    lastHeading = heading;
            }
            result.groups.back().senses.append({QString(), sense});
            ++shown;
        }
    }
    return result;
}
