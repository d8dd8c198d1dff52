/*
 * Turns a text list of words into a sorted binary table, and finds in the mapped table the words
 * that begin a given text. ConvertWordFrequencies parses, sorts and writes the list; the
 * WordFrequencies constructor checks that layout and sets pointers to its sections. A lookup takes
 * the index's range for the first code unit and narrows it by binary search, one unit at a time.
 * Writer and reader share the constants below and must agree on code unit order.
 */
#include "dictionary/wordfrequencies.h"
#include "dictionary/regularfile.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kMagic[8] = {'T', 'R', 'L', 'X', 'F', 'R', 'E', 'Q'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kEntrySize = 12;
constexpr std::uint32_t kFirstUnits = 0x10000;
// One slot more than there are code units, so that index[u + 1] exists for u = 0xFFFF too: 65,537
// * 4 = 262,148 bytes.
constexpr std::uint64_t kIndexSize = (kFirstUnits + 1) * 4;

[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw DictionaryError(QStringLiteral("The word list %1 %2.").arg(path, what));
}

template <typename T> void append(QByteArray& out, T value)
{
    // The argument's type sets how many bytes are written, so callers cast to the field's width.
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The first index in [low, high) whose entry meets `reached`, which holds from some
// index on and no sooner.
template <typename Reached> std::uint32_t firstReaching(std::uint32_t low, std::uint32_t high, Reached reached)
{
    // Gives high itself when no index meets the test. In [4, 8) with a test that holds from 6 on,
    // middle 6 moves high to 6, middle 5 moves low to 6, and 6 is returned.
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (reached(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

struct ListedWord
{
    std::u16string text;
    std::uint32_t frequency = 0;
    char partOfSpeech = 0;
};

// jieba's lines: "word count part-of-speech", the part of speech optional.
std::vector<ListedWord> readWordList(const QString& textPath)
{
    QFile file(textPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(textPath, QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
    std::vector<ListedWord> words;
    QHash<QString, std::size_t> seen;
    int lineNumber = 0;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        ++lineNumber;
        QString line = QString::fromUtf8(rawLine).trimmed();
        if (lineNumber == 1 && line.startsWith(QChar(0xfeff)))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        bool counted = false;
        const std::uint32_t frequency = parts.value(1).toUInt(&counted);
        // A missing count reads as an empty string and fails to convert; `counted` is tested
        // before parts.front(), which needs a part to exist. 0xffff is the most an entry's 16-bit
        // length can hold.
        if (parts.size() > 3 || !counted || parts.front().size() > 0xffff)
            fail(textPath, QStringLiteral("has a malformed line %1").arg(lineNumber));
        const QString tag = parts.value(2);
        ListedWord word{parts.front().toStdU16String(), frequency, tag.isEmpty() ? '\0' : tag.front().toLatin1()};
        // A repeated word replaces its earlier entry in place, so no two entries share a text and
        // a lookup need test only the first of its range.
        if (const auto it = seen.constFind(parts.front()); it != seen.constEnd()) {
            words[*it] = std::move(word);
        } else {
            seen.insert(parts.front(), words.size());
            words.push_back(std::move(word));
        }
    }
    if (words.empty())
        fail(textPath, QStringLiteral("holds no words"));
    return words;
}

} // namespace

WordFrequencies::WordFrequencies(const QString& path) : m_path(path), m_file(path)
{
    if (const QString why = OpenRegularFile(m_file); !why.isEmpty())
        throw DictionaryError(QStringLiteral("The word list %1 cannot be opened (%2).").arg(path, why));
    const std::uint64_t size = std::uint64_t(m_file.size());
    if (size < kHeaderSize)
        corrupt();
    m_data = m_file.map(0, qint64(size));
    if (!m_data)
        throw DictionaryError(
            QStringLiteral("The word list %1 cannot be mapped (%2).").arg(path, m_file.errorString()));
    if (std::memcmp(m_data, kMagic, sizeof kMagic) != 0 || qFromLittleEndian<std::uint32_t>(m_data + 8) != kVersion)
        throw DictionaryError(QStringLiteral("The word list %1 is not one this program reads.").arg(path));
    m_count = qFromLittleEndian<std::uint32_t>(m_data + 12);
    m_total = qFromLittleEndian<std::uint64_t>(m_data + 16);
    m_longest = qFromLittleEndian<std::uint32_t>(m_data + 24);
    m_textUnits = qFromLittleEndian<std::uint32_t>(m_data + 28);
    // The sections must fill the file exactly, summed in 64 bits so that large counts in the
    // header cannot wrap. The pointers set below rely on it to stay inside the mapping.
    if (kHeaderSize + kIndexSize + std::uint64_t(m_count) * kEntrySize + std::uint64_t(m_textUnits) * 2 != size ||
        m_total == 0)
        corrupt();
    m_firstUnits = m_data + kHeaderSize;
    m_entries = m_firstUnits + kIndexSize;
    m_text = m_entries + std::uint64_t(m_count) * kEntrySize;
}

void WordFrequencies::corrupt() const
{
    throw DictionaryError(QStringLiteral("The word list %1 is corrupt or cut short.").arg(m_path));
}

WordFrequencies::Entry WordFrequencies::entry(std::uint32_t index) const
{
    const uchar* at = m_entries + std::uint64_t(index) * kEntrySize;
    const Entry read{qFromLittleEndian<std::uint32_t>(at), qFromLittleEndian<std::uint16_t>(at + 4),
                     static_cast<char>(at[6]), qFromLittleEndian<std::uint32_t>(at + 8)};
    // Checked at every read of an entry, since unitAt() follows the offset into the text without a
    // check of its own.
    if (std::uint64_t(read.offset) + read.length > m_textUnits)
        corrupt();
    return read;
}

int WordFrequencies::unitAt(const Entry& entry, qsizetype position) const
{
    // -1 is below every code unit, so a word that ends here comes before its longer continuations,
    // as in the sorted table.
    if (position >= entry.length)
        return -1;
    return qFromLittleEndian<quint16>(m_text + 2 * (std::uint64_t(entry.offset) + std::uint64_t(position)));
}

void WordFrequencies::wordsStarting(QStringView text, std::vector<Word>& found) const
{
    found.clear();
    if (text.isEmpty())
        return;
    // The words that begin with the first unit, from the index.
    const char16_t firstUnit = text.front().unicode();
    std::uint32_t low = qFromLittleEndian<std::uint32_t>(m_firstUnits + 4 * std::uint64_t(firstUnit));
    std::uint32_t high = qFromLittleEndian<std::uint32_t>(m_firstUnits + 4 * (std::uint64_t(firstUnit) + 1));
    if (low > high || high > m_count)
        corrupt();
    const qsizetype deepest = std::min<qsizetype>(text.size(), m_longest);
    // [low, high) always holds the words that begin with the text's first `depth` code
    // units: the one of just that length first, the others by their next unit.
    for (qsizetype depth = 0; depth < deepest && low < high; ++depth) {
        const int unit = text[depth].unicode();
        if (depth > 0) {
            // With the words A, AB, ABD, B and the text "ABC", the index gives [0, 3) and A is
            // found. At depth 1 the range becomes [1, 3) and AB is found; at depth 2 no word goes
            // on with C, so it is empty and the loop ends.
            low = firstReaching(low, high, [&](std::uint32_t i) { return unitAt(entry(i), depth) >= unit; });
            high = firstReaching(low, high, [&](std::uint32_t i) { return unitAt(entry(i), depth) > unit; });
        }
        if (low == high)
            break;
        if (const Entry first = entry(low); first.length == depth + 1)
            found.push_back({depth + 1, first.frequency, first.partOfSpeech});
    }
}

std::optional<WordFrequencies::Word> WordFrequencies::find(QStringView word) const
{
    std::vector<Word> found;
    wordsStarting(word, found);
    // Matches come shortest first and none is longer than `word`, so only the last can be the
    // whole word.
    if (found.empty() || found.back().length != word.size())
        return std::nullopt;
    return found.back();
}

QString WordFrequenciesFileName()
{
    return QStringLiteral("jieba-words.tlxfreq");
}

void ConvertWordFrequencies(const QString& textPath, const QString& outputPath)
{
    std::vector<ListedWord> words = readWordList(textPath);
    std::sort(words.begin(), words.end(), [](const ListedWord& a, const ListedWord& b) { return a.text < b.text; });
    QByteArray table;
    QByteArray text;
    std::uint64_t total = 0;
    std::uint32_t longest = 0;
    // index[u]: the first word whose first unit is u or above.
    std::vector<std::uint32_t> index(kFirstUnits + 1, std::uint32_t(words.size()));
    // Walked backwards, so the lowest index is the one left for each first unit.
    for (std::size_t i = words.size(); i-- > 0;)
        index[words[i].text.front()] = std::uint32_t(i);
    // A unit that starts no word takes the next unit's start, which makes its range empty: with
    // two words at unit 5 and one at 7, index[5] = 0, index[6] = index[7] = 2 and index[8] = 3.
    for (std::uint32_t unit = kFirstUnits; unit-- > 0;)
        index[unit] = std::min(index[unit], index[unit + 1]);
    for (const ListedWord& word : words) {
        append(table, std::uint32_t(text.size() / 2));
        append(table, std::uint16_t(word.text.size()));
        table.append(word.partOfSpeech).append('\0');
        append(table, word.frequency);
        for (const char16_t unit : word.text)
            append(text, quint16(unit));
        total += word.frequency;
        longest = std::max(longest, std::uint32_t(word.text.size()));
    }
    // The 32-bit offsets above would have wrapped past this size; the throw comes before anything
    // is written.
    if (text.size() / 2 > 0xffffffffLL)
        fail(textPath, QStringLiteral("holds more text than the list's format takes"));
    QByteArray header(kMagic, sizeof kMagic);
    append(header, kVersion);
    append(header, std::uint32_t(words.size()));
    append(header, total);
    append(header, longest);
    append(header, std::uint32_t(text.size() / 2));
    QByteArray firstUnits;
    for (const std::uint32_t first : index)
        append(firstUnits, first);
    // QSaveFile replaces the output only at commit(), so a failed write leaves an earlier list as
    // it was.
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) < 0 || file.write(firstUnits) < 0 ||
        file.write(table) < 0 || file.write(text) < 0 || !file.commit())
        throw DictionaryError(
            QStringLiteral("The word list %1 cannot be written (%2).").arg(outputPath, file.errorString()));
}
