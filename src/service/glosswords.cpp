#include "service/glosswords.h"

#include "service/dictionaryformats.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {

// A Chinese meaning of an English word is a word or two; an English one of a Chinese
// word a few.
constexpr qsizetype kLongestChineseMeaning = 16;
constexpr qsizetype kLongestEnglishMeaning = 40;

// --- Chinese --------------------------------------------------------------------------

// The fields of a CC-CEDICT record (dictionary.h).
enum CedictField
{
    kPinyin = 2,
    kSenses = 3,
};

bool isParticle(char partOfSpeech)
{
    return partOfSpeech == 'u' || partOfSpeech == 'y' || partOfSpeech == 'e';
}

// How well a CC-CEDICT record glosses a word, best highest: a particle's neutral tone, any
// real sense, not a proper name, not a variant of the word itself (秊 is filed under 年 as
// "variant of 年"), more real senses.
using RecordRank = std::tuple<bool, bool, bool, bool, qsizetype>;

// Whether a sense says it is a variant of the word: "variant of 年[nian2]",
// "old variant of 個|个[ge4]".
bool variantOf(const QString& sense, const QString& word)
{
    for (const QLatin1StringView start : {QLatin1StringView("variant of "), QLatin1StringView("old variant of ")}) {
        if (sense.startsWith(start))
            return sense.mid(start.size()).section(u'[', 0, 0).split(u'|').contains(word);
    }
    return false;
}

RecordRank rankOf(const DictionaryRecord& record, const QString& word, bool particle)
{
    qsizetype usable = 0;
    bool variant = false;
    for (const QString& sense : FieldLines(RecordField(record, kSenses))) {
        usable += IsCedictReferenceSense(sense) ? 0 : 1;
        variant = variant || variantOf(sense, word);
    }
    const QString reading = RecordField(record, kPinyin);
    const bool properName = !reading.isEmpty() && reading.front().isUpper();
    return {particle && reading.endsWith(u'5'), usable > 0, !properName, !variant, usable};
}

QStringList sensesOf(const DictionaryEntry& entry)
{
    QStringList senses;
    for (const DictionarySenseGroup& group : entry.groups) {
        for (const DictionarySense& sense : group.senses)
            senses.append(sense.text);
    }
    return senses;
}

// --- English --------------------------------------------------------------------------

// The fields of an ECDICT record (dictionary.h).
enum EcdictField
{
    kWord = 0,
    kTranslation = 3,
    kExchange = 5,
};

const DictionaryRecord& rowSpelt(const QList<DictionaryRecord>& records, const QString& word)
{
    const auto exact = std::find_if(records.begin(), records.end(),
                                    [&word](const DictionaryRecord& row) { return RecordField(row, kWord) == word; });
    return exact != records.end() ? *exact : records.front();
}

bool hasHan(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// "go的过去式", "be的现在式第三人称": the word a meaning says it is a form of.
QString formNoteBase(const QString& meaning)
{
    static const QRegularExpression note(QStringLiteral(R"(^\s*([A-Za-z][A-Za-z' -]*)的)"));
    const QRegularExpressionMatch match = note.match(meaning);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The exchange field's items as (type, word): "0:go/1:p" -> ('0', "go"), ('1', "p").
QList<std::pair<QChar, QString>> exchangeItems(const DictionaryRecord& row)
{
    QList<std::pair<QChar, QString>> items;
    for (const QString& item : RecordField(row, kExchange).split(u'/', Qt::SkipEmptyParts)) {
        if (item.size() > 2 && item.at(1) == u':')
            items.append({item.at(0), item.mid(2)});
    }
    return items;
}

// The word the row names as its base form: ECDICT's lemma, else the one its meaning
// names ("be的过去式").
QString namedBase(const DictionaryRecord& row)
{
    for (const auto& [type, word] : exchangeItems(row)) {
        if (type == u'0')
            return word;
    }
    return formNoteBase(EcdictEntry(row, std::nullopt).equivalent);
}

// Whether the row lists the word as one of its forms ("s:leaves").
bool listsForm(const DictionaryRecord& row, const QString& form)
{
    const QList<std::pair<QChar, QString>> items = exchangeItems(row);
    return std::any_of(items.begin(), items.end(), [&form](const auto& item) {
        return item.first != u'0' && item.first != u'1' && item.second.compare(form, Qt::CaseInsensitive) == 0;
    });
}

// The row's first Chinese meaning, unless all it says is whose form the word is.
QString ownMeaning(const DictionaryRecord& row)
{
    const QString equivalent = EcdictEntry(row, std::nullopt).equivalent;
    return hasHan(equivalent) && formNoteBase(equivalent).isEmpty() ? equivalent : QString();
}

// Whether the row's first meaning is that of an abbreviation ("cats": "abbr. 高级电视研究中心").
bool firstMeaningAbbreviates(const DictionaryRecord& row)
{
    return RecordField(row, kTranslation).startsWith(QLatin1String("abbr."));
}

std::optional<DictionaryRecord> rowOf(const DictionaryFile& ecdict, const QString& word)
{
    const QList<DictionaryRecord> records = ecdict.lookup(word);
    if (records.isEmpty())
        return std::nullopt;
    return rowSpelt(records, word);
}

// The base forms the usual English endings point to: "leaves" -> "leaf", "leafe", "leav", "leave".
QStringList stemsOf(const QString& word)
{
    static const std::pair<const char*, const char*> endings[] = {
        {"ies", "y"}, {"ves", "f"}, {"ves", "fe"}, {"es", ""},   {"s", ""},
        {"ied", "y"}, {"ed", "e"},  {"ed", ""},    {"ing", "e"}, {"ing", ""},
    };
    QStringList stems;
    for (const auto& [ending, replacement] : endings) {
        const QLatin1StringView end(ending);
        if (word.size() > end.size() + 1 && word.endsWith(end, Qt::CaseInsensitive))
            stems.append(word.chopped(end.size()) + QLatin1StringView(replacement));
    }
    return stems;
}

// Which base form a meaning of the word's own row belongs to: of the form ECDICT names
// and the stems that list the word among their forms, the first whose meanings hold it
// (for "leaves" meaning 树叶: "leaf", not "leave"); else the form ECDICT names.
QString baseHolding(const DictionaryFile& ecdict, const QString& word, const QString& named, const QString& meaning)
{
    QStringList candidates{named};
    candidates += stemsOf(word);
    candidates.removeDuplicates();
    for (const QString& candidate : std::as_const(candidates)) {
        const std::optional<DictionaryRecord> row = rowOf(ecdict, candidate);
        if (!row || (candidate != named && !listsForm(*row, word)))
            continue;
        if (RecordField(*row, kTranslation).contains(meaning))
            return candidate;
    }
    return named;
}

// The word, then without a possessive ending: "children's" -> "children".
QStringList spellingsOf(const QString& word)
{
    QStringList spellings{word};
    for (const QString& ending : {QStringLiteral("'s"), QStringLiteral("\u2019s"), QStringLiteral("'")}) {
        if (word.size() > ending.size() && word.endsWith(ending, Qt::CaseInsensitive))
            spellings.append(word.chopped(ending.size()));
    }
    return spellings;
}

// The first part of a sense before one of the separators that no bracket holds.
QString firstPart(const QString& sense, QStringView separators)
{
    int depth = 0;
    for (qsizetype i = 0; i < sense.size(); ++i) {
        const QChar c = sense.at(i);
        if (c == u'(' || c == u'（')
            ++depth;
        else if ((c == u')' || c == u'）') && depth > 0)
            --depth;
        else if (separators.contains(c) && depth == 0)
            return sense.left(i).trimmed();
    }
    return sense.trimmed();
}

// The text without what the pattern matches, unless nothing else is left.
QString without(const QString& text, const QRegularExpression& pattern)
{
    const QString rest = QString(text).remove(pattern).trimmed();
    return rest.isEmpty() ? text : rest;
}

} // namespace

QString ShortMeaning(const QString& sense, qsizetype longest)
{
    static const QRegularExpression leadingRemarks(QStringLiteral(R"(^(?:(?:\([^)]*\)|（[^）]*）)\s*)+)"));
    static const QRegularExpression trailingRemark(QStringLiteral(R"(\s*(?:\([^)]*\)|（[^）]*）)$)"));
    QString meaning = without(without(firstPart(sense, u";；"), leadingRemarks), trailingRemark);
    // A long explanation: its first part before a comma, when that is short enough.
    if (const QString beforeComma = firstPart(meaning, u",，");
        meaning.size() > longest && beforeComma.size() <= longest)
        return beforeComma;
    if (meaning.size() <= longest)
        return meaning;
    qsizetype cut = meaning.lastIndexOf(u' ', longest);
    if (cut <= 0)
        cut = longest;
    meaning = meaning.left(cut).trimmed();
    const bool openBracket = meaning.count(u'(') > meaning.count(u')');
    return meaning + (openBracket ? QStringLiteral("…)") : QStringLiteral("…"));
}

GlossWord ChineseGlossWord(const QString& word, const QList<DictionaryRecord>& records, char partOfSpeech,
                           bool traditional)
{
    GlossWord gloss{word, {}, {}, {}};
    // Chosen from the records as they are; only the one shown is written out for a reader.
    const DictionaryRecord* best = nullptr;
    RecordRank bestRank{};
    for (const DictionaryRecord& record : records) {
        const RecordRank rank = rankOf(record, word, isParticle(partOfSpeech));
        if (!best || rank > bestRank) {
            best = &record;
            bestRank = rank;
        }
    }
    if (!best)
        return gloss;
    // Its first real sense, else its first: the record cut down to it is what is written out.
    const QStringList senses = FieldLines(RecordField(*best, kSenses));
    const auto usable =
        std::find_if(senses.begin(), senses.end(), [](const QString& sense) { return !IsCedictReferenceSense(sense); });
    const QString sense = usable != senses.end() ? *usable : senses.value(0);
    const DictionaryRecord shown{{RecordField(*best, 0), RecordField(*best, 1), RecordField(*best, kPinyin), sense}};
    const DictionaryEntry entry = CcCedictEntry({shown}, word, traditional);
    gloss.reading = entry.reading;
    // A sense that line 1 shows in full is not among the entry's senses.
    const QStringList shownSenses = sensesOf(entry);
    gloss.meaning =
        ShortMeaning(shownSenses.isEmpty() ? entry.equivalent : shownSenses.front(), kLongestEnglishMeaning);
    return gloss;
}

GlossWord EnglishGlossWord(const DictionaryFile& ecdict, const QString& word)
{
    for (const QString& spelling : spellingsOf(word)) {
        const std::optional<DictionaryRecord> row = rowOf(ecdict, spelling);
        if (!row)
            continue;
        GlossWord gloss{word, namedBase(*row), {}, ShortMeaning(ownMeaning(*row), kLongestChineseMeaning)};
        // An inflected form's own row may open with an abbreviation spelt the same: its base's meaning goes first.
        if (!gloss.base.isEmpty() && firstMeaningAbbreviates(*row))
            gloss.meaning.clear();
        if (gloss.meaning.isEmpty()) {
            // Only a form of another word: that word's meaning, else what the row says.
            const std::optional<DictionaryRecord> baseRow =
                gloss.base.isEmpty() ? std::nullopt : rowOf(ecdict, gloss.base);
            QString meaning = baseRow ? ownMeaning(*baseRow) : QString();
            if (const QString note = EcdictEntry(*row, std::nullopt).equivalent; meaning.isEmpty() && hasHan(note))
                meaning = note;
            gloss.meaning = ShortMeaning(meaning, kLongestChineseMeaning);
        } else if (!gloss.base.isEmpty()) {
            gloss.base = baseHolding(ecdict, spelling, gloss.base, gloss.meaning);
        }
        if (gloss.base.isEmpty() && spelling != word)
            gloss.base = spelling;
        if (gloss.base.compare(word, Qt::CaseInsensitive) == 0)
            gloss.base.clear();
        return gloss;
    }
    return {word, {}, {}, {}};
}
