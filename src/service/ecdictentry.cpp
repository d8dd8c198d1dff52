// ECDICT's entries: the word's Chinese senses by part of speech, its phonetic, and the form
// it is of another word.
#include "service/dictionaryformats.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// --- ECDICT ---------------------------------------------------------------------------

namespace {

enum EcdictField
{
    kWord = 0,
    kPhonetic = 1,
    kDefinition = 2,
    kTranslation = 3,
    kExchange = 5,
};

bool isWebSense(const QString& line)
{
    return line.startsWith(QStringLiteral("[网络]"));
}

// "n. 苹果, 家伙" -> "苹果"; "[医] 苹果" -> "苹果".
QString firstEquivalent(const QString& line)
{
    static const QRegularExpression label(
        QStringLiteral(R"(^(?:(?:[a-z]+\.(?:\s*&\s*[a-z]+\.)*)|\[[^\]]*\]|\([^)]*\)|（[^）]*）)\s*)"));
    QString rest = line;
    for (QRegularExpressionMatch m = label.match(rest); m.hasMatch() && m.capturedLength() > 0; m = label.match(rest))
        rest = rest.mid(m.capturedLength());
    static const QRegularExpression separator(QStringLiteral("[,，;；]"));
    const QString first = rest.section(separator, 0, 0).trimmed();
    return first.isEmpty() ? line.trimmed() : first;
}

// The Chinese senses of a record, its web senses last; its English definition when it
// has none.
QStringList ecdictSenses(const DictionaryRecord& record)
{
    QStringList senses = FieldLines(RecordField(record, kTranslation));
    std::stable_partition(senses.begin(), senses.end(), [](const QString& line) { return !isWebSense(line); });
    return senses.isEmpty() ? FieldLines(RecordField(record, kDefinition)) : senses;
}

QString exchangeValue(const QString& exchange, QChar type)
{
    for (const QString& item : exchange.split(u'/', Qt::SkipEmptyParts)) {
        if (item.size() > 2 && item.at(0) == type && item.at(1) == u':')
            return item.mid(2);
    }
    return {};
}

// "go 的过去式" for the form codes of exchange's "1:" ("p", "pd", ...).
QString formLine(const QString& lemma, const QString& codes)
{
    static const QHash<QChar, QString> names{
        {u'p', QStringLiteral("过去式")},       {u'd', QStringLiteral("过去分词")}, {u'i', QStringLiteral("现在分词")},
        {u'3', QStringLiteral("第三人称单数")}, {u'r', QStringLiteral("比较级")},   {u't', QStringLiteral("最高级")},
        {u's', QStringLiteral("复数")},
    };
    QStringList forms;
    for (const QChar code : codes) {
        if (const auto it = names.find(code); it != names.end() && !forms.contains(*it))
            forms.append(*it);
    }
    return lemma + QStringLiteral(" 的") + (forms.isEmpty() ? QStringLiteral("变形") : forms.join(u'和'));
}

struct EcdictRecords
{
    DictionaryRecord word;
    std::optional<DictionaryRecord> lemma;
};

// The row spelt as typed, else the first (the key folds case: "China" and "china" share
// it), and the row of its lemma when it is an inflected form.
EcdictRecords ecdictRecords(const DictionaryFile& file, const QList<DictionaryRecord>& records, const QString& lookedUp)
{
    const auto exact = std::find_if(records.begin(), records.end(),
                                    [&lookedUp](const auto& record) { return RecordField(record, kWord) == lookedUp; });
    EcdictRecords found{exact != records.end() ? *exact : records.front(), std::nullopt};
    const QString lemmaWord = exchangeValue(RecordField(found.word, kExchange), u'0');
    if (lemmaWord.isEmpty() || lemmaWord.compare(RecordField(found.word, kWord), Qt::CaseInsensitive) == 0)
        return found;
    const QList<DictionaryRecord> lemmas = file.lookup(lemmaWord);
    const auto same = std::find_if(lemmas.begin(), lemmas.end(), [&lemmaWord](const auto& record) {
        return RecordField(record, kWord) == lemmaWord;
    });
    if (same != lemmas.end())
        found.lemma = *same;
    else if (!lemmas.isEmpty())
        found.lemma = lemmas.front();
    return found;
}

} // namespace

DictionaryEntry EcdictEntry(const DictionaryRecord& word, const std::optional<DictionaryRecord>& lemma)
{
    // "n. 苹果, 家伙": the part of speech apart from the sense, when one blank divides them.
    static const QRegularExpression partOfSpeech(QStringLiteral(R"(^([a-z]+\.(?:\s*&\s*[a-z]+\.)*) (\S.*)$)"));
    const DictionaryRecord& main = lemma ? *lemma : word;
    const QStringList senses = ecdictSenses(main);
    DictionaryEntry result;
    result.headword = RecordField(word, kWord);
    if (!senses.isEmpty())
        result.equivalent = firstEquivalent(senses.front());
    if (lemma)
        result.forms.append(formLine(RecordField(*lemma, kWord), exchangeValue(RecordField(word, kExchange), u'1')));
    QString phonetic = RecordField(word, kPhonetic).trimmed();
    if (phonetic.isEmpty())
        phonetic = RecordField(main, kPhonetic).trimmed();
    if (!phonetic.isEmpty())
        result.reading = u'[' + phonetic.replace(u'\'', QChar(0x02C8)) + u']';
    DictionarySenseGroup group;
    for (qsizetype i = 0; i < senses.size() && i < kMostSenses; ++i) {
        const QRegularExpressionMatch match = partOfSpeech.match(senses.at(i));
        group.senses.append(match.hasMatch() ? DictionarySense{match.captured(1), match.captured(2)}
                                             : DictionarySense{QString(), senses.at(i)});
    }
    if (!group.senses.isEmpty())
        result.groups.append(std::move(group));
    return result;
}

DictionaryEntry EcdictEntryIn(const DictionaryFile& file, const QList<DictionaryRecord>& records,
                              const QString& lookedUp)
{
    const EcdictRecords found = ecdictRecords(file, records, lookedUp);
    return EcdictEntry(found.word, found.lemma);
}
