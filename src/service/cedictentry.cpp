// CC-CEDICT's entries: traditional and simplified forms, pinyin with tone numbers, senses,
// classifiers and variants; pinyin and cross references written as a reader reads them.
#include "service/dictionaryformats.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// --- Pinyin ---------------------------------------------------------------------------

QChar markedVowel(QChar vowel, int tone)
{
    static const QString plain = QStringLiteral("aeiouüAEIOUÜ");
    static const QString marked[] = {
        QStringLiteral("āēīōūǖĀĒĪŌŪǕ"),
        QStringLiteral("áéíóúǘÁÉÍÓÚǗ"),
        QStringLiteral("ǎěǐǒǔǚǍĚǏǑǓǙ"),
        QStringLiteral("àèìòùǜÀÈÌÒÙǛ"),
    };
    const qsizetype at = plain.indexOf(vowel);
    return at < 0 ? vowel : marked[tone - 1].at(at);
}

QString markedSyllable(QString syllable, int tone)
{
    syllable.replace(QLatin1String("u:"), QStringLiteral("ü")).replace(QLatin1String("U:"), QStringLiteral("Ü"));
    if (tone < 1 || tone > 4)
        return syllable; // the neutral tone has no mark
    // The mark goes on a or e, else on the o of ou, else on the last vowel.
    const QString lower = syllable.toLower();
    qsizetype at = lower.indexOf(u'a');
    if (at < 0)
        at = lower.indexOf(u'e');
    if (at < 0)
        at = lower.indexOf(QLatin1String("ou"));
    if (at < 0) {
        for (qsizetype i = lower.size() - 1; i >= 0 && at < 0; --i) {
            if (QStringLiteral("iouü").contains(lower.at(i)))
                at = i;
        }
    }
    if (at >= 0)
        syllable[at] = markedVowel(syllable.at(at), tone);
    return syllable;
}

// "個|个[ge4]" -> "个 [gè]" (or the traditional form), as a reader of the source reads it.
QString withCrossReferences(const QString& text, bool traditional)
{
    static const QRegularExpression reference(
        QStringLiteral(R"(([^\s|\[\],;:()]+)(?:\|([^\s|\[\],;:()]+))?\[([^\]]*)\])"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(last, match.capturedStart() - last);
        const QString word =
            traditional || !match.hasCaptured(2) || match.captured(2).isEmpty() ? match.captured(1) : match.captured(2);
        result += word + QLatin1String(" [") + PinyinWithToneMarks(match.captured(3)) + u']';
        last = match.capturedEnd();
    }
    result += text.mid(last);
    // A reading on its own ("Taiwan pr. [da3]") gets its tone marks too.
    static const QRegularExpression reading(QStringLiteral(R"((?<=\s)\[([A-Za-z:]+[1-5](?: [A-Za-z:]+[1-5])*)\])"));
    qsizetype from = 0;
    QRegularExpressionMatch match;
    while ((match = reading.match(result, from)).hasMatch()) {
        const QString marked = u'[' + PinyinWithToneMarks(match.captured(1)) + u']';
        result.replace(match.capturedStart(), match.capturedLength(), marked);
        from = match.capturedStart() + marked.size();
    }
    return result;
}

// --- CC-CEDICT ------------------------------------------------------------------------

struct CedictEntry
{
    QString traditional;
    QString simplified;
    QString reading;
    QStringList senses;
    QStringList readings; // "Taiwan pr. [dǎ]": how the word is also read, not what it means
    QStringList classifiers;
    QStringList variants;
};

// Everyday words whose first sense in CC-CEDICT is literal, rare or a note rather than what
// people look them up for, checked by hand: line 1 is this part of one of their senses.
const std::pair<const char16_t*, const char16_t*> kLookedUpFor[] = {
    {u"加油", u"to make an extra effort; to cheer sb on"},
    {u"马马虎虎", u"so-so"},
    {u"不好意思", u"to be sorry (for inconveniencing sb)"},
    {u"厉害", u"amazing; awesome"},
    {u"意思", u"meaning"},
};

// Longer senses explain rather than translate: they do not make line 1.
constexpr qsizetype kLongestEquivalent = 40;

// What a user copies: a sense without its leading remark ("(coll.) to beat" -> "to beat").
QString shortEquivalent(const QString& sense)
{
    static const QRegularExpression leadingRemark(QStringLiteral(R"(^\([^)]*\)\s*)"));
    const QString stripped = QString(sense).remove(leadingRemark).trimmed();
    return stripped.isEmpty() ? sense : stripped;
}

} // namespace

bool IsCedictReferenceSense(const QString& sense)
{
    static const char* const starts[] = {"surname ",     "variant of ", "old variant of ",   "see ",
                                         "also written", "used in ",    "erhua variant of ", "CL:"};
    return std::any_of(std::begin(starts), std::end(starts),
                       [&sense](const char* start) { return sense.startsWith(QLatin1String(start)); });
}

QString PinyinWithToneMarks(const QString& numbered)
{
    static const QRegularExpression syllable(QStringLiteral(R"(^([A-Za-z:]+)([1-5])$)"));
    QStringList words = numbered.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words) {
        const QRegularExpressionMatch match = syllable.match(word);
        if (match.hasMatch())
            word = markedSyllable(match.captured(1), match.captured(2).toInt());
        else
            word.replace(QLatin1String("u:"), QStringLiteral("ü"));
    }
    return words.join(u' ');
}

namespace {

// The records as entries, their texts written as a reader of the source reads them.
std::vector<CedictEntry> cedictEntries(const QList<DictionaryRecord>& records, bool traditional)
{
    std::vector<CedictEntry> entries;
    for (const DictionaryRecord& record : records) {
        CedictEntry entry{RecordField(record, 0),
                          RecordField(record, 1),
                          PinyinWithToneMarks(RecordField(record, 2)),
                          {},
                          {},
                          {},
                          {}};
        for (const QString& sense : FieldLines(RecordField(record, 3))) {
            if (sense.startsWith(QLatin1String("CL:")))
                entry.classifiers += sense.mid(3).split(u',', Qt::SkipEmptyParts);
            else if (sense.startsWith(QLatin1String("Taiwan pr. [")))
                entry.readings.append(withCrossReferences(sense, traditional));
            else
                entry.senses.append(withCrossReferences(sense, traditional));
        }
        entry.classifiers += FieldLines(RecordField(record, 4));
        for (QString& classifier : entry.classifiers)
            classifier = withCrossReferences(classifier.trimmed(), traditional);
        for (const QString& variant : FieldLines(RecordField(record, 5)))
            entry.variants.append(withCrossReferences(variant, traditional));
        entries.push_back(std::move(entry));
    }
    // A record that is only a variant spelling of the word itself ("variant of 关系 [guān xi]")
    // says nothing the word's own record does not.
    const auto variantOfItself = [&entries](const CedictEntry& entry) {
        static const QRegularExpression variant(QStringLiteral(R"(^(?:old )?variant of (\S+) \[)"));
        return entries.size() > 1 && !entry.senses.isEmpty() &&
               std::all_of(entry.senses.begin(), entry.senses.end(), [&](const QString& sense) {
                   const QRegularExpressionMatch match = variant.match(sense);
                   return match.hasMatch() &&
                          (match.captured(1) == entry.simplified || match.captured(1) == entry.traditional);
               });
    };
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return !variantOfItself(entry); }))
        entries.erase(std::remove_if(entries.begin(), entries.end(), variantOfItself), entries.end());
    // The entry with the most senses that are not references leads (打: dǎ "to beat"
    // before dá "dozen"); the others follow in the dictionary's order.
    auto usable = [](const CedictEntry& entry) {
        return std::count_if(entry.senses.begin(), entry.senses.end(),
                             [](const QString& sense) { return !IsCedictReferenceSense(sense); });
    };
    const auto lead = std::max_element(entries.begin(), entries.end(),
                                       [&usable](const auto& a, const auto& b) { return usable(a) < usable(b); });
    if (lead != entries.end())
        std::rotate(entries.begin(), lead, lead + 1);
    return entries;
}

// Line 1 is what a user copies: for the words of kLookedUpFor what they are looked up for,
// else the first sense that is neither a reference nor a long explanation (打: "to hit; to
// strike", not the note on light verbs before it).
QString equivalentOf(const CedictEntry& first)
{
    for (const auto& [word, meaning] : kLookedUpFor) {
        if (first.simplified != QStringView(word))
            continue;
        const QString wanted = QString::fromUtf16(meaning);
        const bool held = std::any_of(first.senses.begin(), first.senses.end(), [&wanted](const QString& sense) {
            const QString items = QLatin1String("; ") + shortEquivalent(sense) + QLatin1String("; ");
            return items.contains(QLatin1String("; ") + wanted + QLatin1String("; "));
        });
        if (held)
            return wanted;
    }
    const auto usableSense = [](const QString& sense) { return !IsCedictReferenceSense(sense); };
    const auto shortSense = [&](const QString& sense) {
        return usableSense(sense) && shortEquivalent(sense).size() <= kLongestEquivalent;
    };
    auto chosen = std::find_if(first.senses.begin(), first.senses.end(), shortSense);
    if (chosen == first.senses.end())
        chosen = std::find_if(first.senses.begin(), first.senses.end(), usableSense);
    if (chosen != first.senses.end())
        return shortEquivalent(*chosen);
    return first.senses.isEmpty() ? QString() : first.senses.front();
}

// The senses shown, at most kMostSenses in all, but for the one line 1 shows: each entry's
// under its reading and its other forms (干: gān 乾, gàn 幹) when there are several, its other
// readings ("Taiwan pr. [dǎ]"), classifiers and variants after.
QList<DictionarySenseGroup> senseGroups(const std::vector<CedictEntry>& entries, const QString& lookedUp,
                                        const QString& equivalent)
{
    QList<DictionarySenseGroup> groups;
    const bool headings = entries.size() > 1;
    int shown = 0;
    for (const CedictEntry& entry : entries) {
        if (shown >= kMostSenses)
            break;
        DictionarySenseGroup group;
        if (headings) {
            QStringList heading{entry.reading};
            for (const QString& form : {entry.traditional, entry.simplified}) {
                if (!form.isEmpty() && form != lookedUp && !heading.contains(form))
                    heading.append(form);
            }
            group.heading = heading.join(u' ').trimmed();
        }
        for (const QString& sense : entry.senses) {
            if (shown >= kMostSenses)
                break;
            // Line 1 is not printed twice.
            if (&entry == &entries.front() && shortEquivalent(sense) == equivalent)
                continue;
            group.senses.append({QString(), sense});
            ++shown;
        }
        group.notes += entry.readings;
        if (!entry.classifiers.isEmpty())
            group.notes.append(QLatin1String("Classifiers: ") + entry.classifiers.join(QLatin1String(", ")));
        if (!entry.variants.isEmpty())
            group.notes.append(QLatin1String("Variants: ") + entry.variants.join(QLatin1String(", ")));
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace

DictionaryEntry CcCedictEntry(const QList<DictionaryRecord>& records, const QString& lookedUp, bool traditional)
{
    const std::vector<CedictEntry> entries = cedictEntries(records, traditional);
    DictionaryEntry result;
    if (entries.empty())
        return result;
    result.headword = lookedUp;
    result.equivalent = equivalentOf(entries.front());
    QStringList readings;
    for (const CedictEntry& entry : entries) {
        if (!entry.reading.isEmpty() && !readings.contains(entry.reading))
            readings.append(entry.reading);
    }
    result.reading = readings.join(QLatin1String(", "));
    result.groups = senseGroups(entries, lookedUp, result.equivalent);
    return result;
}
