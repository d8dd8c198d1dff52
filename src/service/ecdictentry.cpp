// ECDICT's entries: the word's Chinese senses by part of speech, its phonetic in IPA, its
// forms, exam lists and frequency marks, and for an inflected form the base form's senses
// after its own.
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
    kTag = 6,
    kCollins = 7,
    kOxford = 8,
};

bool isWebSense(const QString& line)
{
    return line.startsWith(QStringLiteral("[网络]"));
}

// "go的过去式", "leave的过去式和过去分词": a line that only says whose form the word is,
// which the forms line says better.
bool isFormNote(const QString& line)
{
    static const QRegularExpression note(QStringLiteral(R"(^[A-Za-z][A-Za-z' -]*\s?的\S*(?:式|分词|复数|级|形式)$)"));
    return note.match(line).hasMatch();
}

// "n. 苹果, 家伙" -> "n."; "[医] 苹果" -> "".
QString partOfSpeechOf(const QString& line)
{
    static const QRegularExpression label(QStringLiteral(R"(^([a-z]+)\.)"));
    const QRegularExpressionMatch match = label.match(line);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The line after its labels: "n. 苹果, 家伙" -> "苹果, 家伙"; "[医] 苹果" -> "苹果".
QString withoutLabels(const QString& line)
{
    static const QRegularExpression label(
        QStringLiteral(R"(^(?:(?:[a-z]+\.(?:\s*&\s*[a-z]+\.)*)|\[[^\]]*\]|\([^)]*\)|（[^）]*）)\s*)"));
    QString rest = line;
    for (QRegularExpressionMatch m = label.match(rest); m.hasMatch() && m.capturedLength() > 0; m = label.match(rest))
        rest = rest.mid(m.capturedLength());
    return rest.trimmed();
}

// "n. 苹果, 家伙" -> "苹果"; "[医] 苹果" -> "苹果".
QString firstEquivalent(const QString& line)
{
    static const QRegularExpression separator(QStringLiteral("[,，;；]"));
    const QString first = withoutLabels(line).section(separator, 0, 0).trimmed();
    return first.isEmpty() ? line.trimmed() : first;
}

// "老鼠(mouse的复数)", "玻璃（glass的复数形式）": what the forms line says, at a line's end.
QString withoutFormNote(QString line)
{
    static const QRegularExpression note(QStringLiteral(R"(\s*[(（][A-Za-z' -]+的[^)）]*[)）]$)"));
    return line.remove(note);
}

// The Chinese senses of a record, its web senses last and without the lines that only say
// whose form it is; its English definition when it has no Chinese line at all.
QStringList ecdictSenses(const DictionaryRecord& record)
{
    QStringList senses = FieldLines(RecordField(record, kTranslation));
    std::stable_partition(senses.begin(), senses.end(), [](const QString& line) { return !isWebSense(line); });
    if (senses.isEmpty())
        return FieldLines(RecordField(record, kDefinition));
    senses.removeIf(isFormNote);
    for (QString& line : senses)
        line = withoutFormNote(line);
    return senses;
}

QString exchangeValue(const QString& exchange, QChar type)
{
    for (const QString& item : exchange.split(u'/', Qt::SkipEmptyParts)) {
        if (item.size() > 2 && item.at(0) == type && item.at(1) == u':')
            return item.mid(2);
    }
    return {};
}

// The line a user looks the word up for. ECDICT lists a word's lines noun first, whatever
// the word is mostly used as; its forms tell: a word with a plural is a noun first, else
// one with a comparative an adjective ("good": 好的), else one with a past a verb ("open":
// 打开). Without forms, or without a line for that part of speech, ECDICT's first line.
qsizetype mainLine(const QStringList& senses, const QString& exchange)
{
    QStringList wanted;
    if (!exchangeValue(exchange, u's').isEmpty())
        wanted = {QStringLiteral("n")};
    else if (!exchangeValue(exchange, u'r').isEmpty() || !exchangeValue(exchange, u't').isEmpty())
        wanted = {QStringLiteral("a"), QStringLiteral("adj")};
    else if (!exchangeValue(exchange, u'p').isEmpty() || !exchangeValue(exchange, u'i').isEmpty())
        wanted = {QStringLiteral("v"), QStringLiteral("vt"), QStringLiteral("vi")};
    for (qsizetype i = 0; i < senses.size(); ++i) {
        if (wanted.contains(partOfSpeechOf(senses.at(i))))
            return i;
    }
    return 0;
}

// The form codes of exchange ("p", "d", "i", "3", "r", "t", "s") by name.
QString formName(QChar code)
{
    switch (code.unicode()) {
    case u'p':
        return QStringLiteral("过去式");
    case u'd':
        return QStringLiteral("过去分词");
    case u'i':
        return QStringLiteral("现在分词");
    case u'3':
        return QStringLiteral("第三人称单数");
    case u'r':
        return QStringLiteral("比较级");
    case u't':
        return QStringLiteral("最高级");
    case u's':
        return QStringLiteral("复数");
    default:
        return {};
    }
}

// "go 的过去式" for the form codes of exchange's "1:" ("p", "pd", ...).
QString formLine(const QString& lemma, const QString& codes)
{
    QStringList forms; // in the grammars' order, whatever the field's
    for (const QChar code : {u'p', u'd', u'i', u'3', u'r', u't', u's'}) {
        if (codes.contains(code))
            forms.append(formName(code));
    }
    return lemma + QStringLiteral(" 的") + (forms.isEmpty() ? QStringLiteral("变形") : forms.join(u'和'));
}

// The word's own forms: "复数 computers", "过去式 ran · 过去分词 run · 现在分词 running".
QString ownFormsLine(const QString& word, const QString& exchange)
{
    QStringList parts;
    for (const QChar code : {u's', u'p', u'd', u'i', u'3', u'r', u't'}) {
        const QString form = exchangeValue(exchange, code);
        if (!form.isEmpty() && form.compare(word, Qt::CaseInsensitive) != 0)
            parts.append(formName(code) + u' ' + form);
    }
    return parts.join(QStringLiteral(" · "));
}

// The exam lists the word is on, its Collins stars and Oxford 3000:
// "中考 高考 四级 · Collins ★★★★★ · 牛津 3000".
QString levelsLine(const DictionaryRecord& record)
{
    static const std::pair<const char*, const char*> exams[] = {
        {"zk", "中考"}, {"gk", "高考"},    {"cet4", "四级"},  {"cet6", "六级"},
        {"ky", "考研"}, {"toefl", "托福"}, {"ielts", "雅思"}, {"gre", "GRE"},
    };
    const QStringList tags = RecordField(record, kTag).split(u' ', Qt::SkipEmptyParts);
    QStringList names;
    for (const auto& [tag, name] : exams) {
        if (tags.contains(QLatin1String(tag)))
            names.append(QString::fromUtf8(name));
    }
    QStringList parts;
    if (!names.isEmpty())
        parts.append(names.join(u' '));
    if (const int stars = RecordField(record, kCollins).toInt(); stars > 0 && stars <= 5)
        parts.append(QStringLiteral("Collins ") + QString(stars, QChar(0x2605)));
    if (RecordField(record, kOxford).trimmed() == QLatin1String("1"))
        parts.append(QStringLiteral("牛津 3000"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

QString EcdictPhoneticAsIpa(const QString& phonetic)
{
    // ECDICT writes a Cyrillic schwa, a colon for length, apostrophe and comma for stress.
    QString ipa = phonetic.trimmed();
    ipa.replace(QChar(0x04D9), QChar(0x0259)).replace(QChar(0x04D8), QChar(0x0259));
    ipa.replace(u':', QChar(0x02D0)).replace(u'\'', QChar(0x02C8)).replace(u',', QChar(0x02CC));
    return ipa;
}

namespace {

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
    const QString exchange = RecordField(word, kExchange);
    QStringList own = ecdictSenses(word);
    QStringList lemmaSenses = lemma ? ecdictSenses(*lemma) : QStringList();
    DictionaryEntry result;
    result.headword = RecordField(word, kWord);
    // A word whose first line says whose form it is ("ate": "eat的过去式", then "[计] 自动测试设备")
    // is that form first: its base's senses lead. Alone, that line is its meaning.
    const bool formFirst = isFormNote(FieldLines(RecordField(word, kTranslation)).value(0));
    if (formFirst && !lemma)
        own = FieldLines(RecordField(word, kTranslation));
    // The line the user wants leads, the word's own unless it is a form first; line 1 is its
    // first equivalent, and a line that holds no more is not printed again. A longer line keeps
    // its first equivalent: without it, the rest would read as the word's main meaning.
    const bool ownFirst = !own.isEmpty() && !(formFirst && lemma && !lemmaSenses.isEmpty());
    QStringList& first = ownFirst ? own : lemmaSenses;
    if (!first.isEmpty()) {
        first.move(mainLine(first, RecordField(ownFirst ? word : *lemma, kExchange)), 0);
        result.equivalent = firstEquivalent(first.front());
        if (withoutLabels(first.front()) == result.equivalent)
            first.removeFirst();
    }
    if (lemma)
        result.forms.append(formLine(RecordField(*lemma, kWord), exchangeValue(exchange, u'1')));
    QString phonetic = RecordField(word, kPhonetic).trimmed();
    if (phonetic.isEmpty() && lemma)
        phonetic = RecordField(*lemma, kPhonetic).trimmed();
    if (!phonetic.isEmpty())
        result.reading = u'[' + EcdictPhoneticAsIpa(phonetic) + u']';
    if (const QString forms = ownFormsLine(result.headword, exchange); !forms.isEmpty())
        result.notes.append(forms);
    if (const QString levels = levelsLine(ownFirst || !lemma ? word : *lemma); !levels.isEmpty())
        result.notes.append(levels);

    int shown = 0;
    const auto group = [&](const QStringList& senses, const QString& heading) {
        DictionarySenseGroup made;
        made.heading = heading;
        for (qsizetype i = 0; i < senses.size() && shown < kMostSenses; ++i, ++shown) {
            const QRegularExpressionMatch match = partOfSpeech.match(senses.at(i));
            made.senses.append(match.hasMatch() ? DictionarySense{match.captured(1), match.captured(2)}
                                                : DictionarySense{QString(), senses.at(i)});
        }
        if (!made.senses.isEmpty())
            result.groups.append(std::move(made));
    };
    // The senses that lead without a heading, the others under their word's name ("good [gud]").
    const auto headingOf = [](const DictionaryRecord& record) {
        QString heading = RecordField(record, kWord);
        if (const QString phonetic = RecordField(record, kPhonetic).trimmed(); !phonetic.isEmpty())
            heading += QStringLiteral(" [") + EcdictPhoneticAsIpa(phonetic) + u']';
        return heading;
    };
    if (ownFirst) {
        group(own, QString());
        if (lemma)
            group(lemmaSenses, own.isEmpty() ? QString() : headingOf(*lemma));
    } else {
        group(lemmaSenses, QString());
        group(own, headingOf(word));
    }
    return result;
}

DictionaryEntry EcdictEntryIn(const DictionaryFile& file, const QList<DictionaryRecord>& records,
                              const QString& lookedUp)
{
    const EcdictRecords found = ecdictRecords(file, records, lookedUp);
    return EcdictEntry(found.word, found.lemma);
}
