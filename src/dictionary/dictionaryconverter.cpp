/*
 * Turns three kinds of dictionary source into the single indexed binary format that
 * MappedDictionary reads. Each converter parses its source into rows or entries, adds one record
 * per entry to a DictionaryWriter, files that record's number under its headwords, and calls write
 * once at the end. The writer holds records and keys in memory until then, because the offsets in
 * the index are known only when the sizes of all earlier parts are. Input that cannot be parsed
 * throws DictionaryError before an output file is opened, so a failed parse leaves an existing
 * output untouched.
 */
#include "dictionary/dictionaryconverter.h"

#include "dictionary/dictionaryformat.h"
#include "languages/languagetable.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {
[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw DictionaryError(QStringLiteral("The dictionary source %1 %2.").arg(path, what));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("cannot be opened (%1)").arg(file.errorString()));
    return file.readAll();
}

// The value is swapped to little-endian before its bytes are copied, so the file comes out the
// same whatever machine the build runs on. The reader swaps back with qFromLittleEndian.
void appendU32(QByteArray& out, std::uint32_t v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

void appendU64(QByteArray& out, std::uint64_t v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 8);
}

// The length prefix counts bytes, not characters: "é" in UTF-8 is stored as length 2 and then two
// bytes. Metadata strings and record fields share this form, and MappedDictionary::bytes reads
// both.
void appendBytes(QByteArray& out, const QByteArray& bytes)
{
    appendU32(out, std::uint32_t(bytes.size()));
    out.append(bytes);
}

// Collects records and the keys they are filed under, then writes the file.
class DictionaryWriter
{
public:
    // Appends the record to one growing block and returns its number, which is its position in
    // m_recordOffsets. The offset noted here is relative to the start of that block; buildIndex
    // adds the block's place in the file later. Call this before fileUnder, which needs the
    // number.
    std::uint32_t addRecord(const QList<QByteArray>& fields)
    {
        m_recordOffsets.push_back(std::uint64_t(m_records.size()));
        appendU32(m_records, std::uint32_t(fields.size()));
        for (const QByteArray& field : fields)
            appendBytes(m_records, field);
        return std::uint32_t(m_recordOffsets.size() - 1);
    }
    std::uint32_t addRecord(const QStringList& fields)
    {
        QList<QByteArray> bytes;
        for (const QString& field : fields)
            bytes.append(field.toUtf8());
        return addRecord(bytes);
    }
    // Files the record under the key of `headword`, once.
    void fileUnder(const QString& headword, std::uint32_t record)
    {
        QByteArray key = DictionaryKey(headword).toUtf8();
        // Blank headwords leave no key. MappedDictionary::find gives up on an empty key in the
        // same way, so the two sides agree.
        if (key.isEmpty())
            return;
        // Catches the usual repeat, a CC-CEDICT entry whose traditional and simplified forms give
        // the same key, as the two are filed one after the other. Only the last key is compared;
        // sortKeys removes repeats that are further apart.
        if (!m_keys.empty() && m_keys.back().record == record && m_keys.back().key == key)
            return;
        m_keys.push_back({std::move(key), record});
    }

    void write(const QString& path, DictionarySource source, const QStringList& metadata)
    {
        // Sorting has to come before buildIndex, which finds the records of one key by looking at
        // neighbours.
        sortKeys();
        QByteArray meta;
        for (const QString& item : metadata)
            appendBytes(meta, item.toUtf8());
        // The file: header, metadata, records, then the index.
        const std::uint64_t metaOffset = dictionaryformat::kHeaderSize;
        // Everything after the metadata is placed by adding up sizes: with 40 bytes of metadata
        // the records start at 64 + 40 = 104.
        const std::uint64_t recordsOffset = metaOffset + std::uint64_t(meta.size());
        const Index index = buildIndex(recordsOffset);
        const QByteArray header = headerOf(source, index, metaOffset, std::uint32_t(meta.size()));

        // QSaveFile writes to a temporary file and puts it in place only on commit, so a
        // conversion that stops halfway does not leave a partial dictionary under the final name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw DictionaryError(
                QStringLiteral("The dictionary file %1 cannot be written (%2).").arg(path, file.errorString()));
        // This order must match the offsets worked out above and in buildIndex. They are absolute
        // positions, so swapping two parts here would make the index point at the wrong bytes.
        const QByteArray* const parts[] = {&header, &meta, &m_records, &index.lists, &index.strings, &index.table};
        for (const QByteArray* part : parts)
            file.write(*part);
        // The single writes are not checked one by one because QSaveFile remembers a write error
        // and commit then returns false.
        if (!file.commit())
            throw DictionaryError(
                QStringLiteral("The dictionary file %1 cannot be written (%2).").arg(path, file.errorString()));
    }

private:
    struct Key
    {
        QByteArray key;
        std::uint32_t record;
    };
    // What follows the records: for each distinct key the list of its records' offsets,
    // the keys' texts, and the table of keys that points into both.
    struct Index
    {
        QByteArray lists;
        QByteArray strings;
        QByteArray table;
        std::uint32_t keyCount = 0;
        // Both this and fileSize are absolute, counted from the first byte of the file. The reader
        // compares fileSize with the real size to notice a truncated file.
        std::uint64_t tableOffset = 0;
        std::uint64_t fileSize = 0;
    };

    void sortKeys()
    {
        // QByteArray compares by byte value and puts a prefix first, the same order that the
        // binary search in MappedDictionary::find assumes. The sort is stable and records are
        // filed in ascending number, so the records of one key stay in the source's order, as
        // lookup promises.
        std::stable_sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
        // CC-CEDICT's two headwords of one record may share a key with the same record
        // from another entry: keep each record once per key.
        m_keys.erase(std::unique(m_keys.begin(), m_keys.end(),
                                 [](const Key& a, const Key& b) { return a.key == b.key && a.record == b.record; }),
                     m_keys.end());
    }

    // The index of the sorted keys, for records written at recordsOffset.
    Index buildIndex(std::uint64_t recordsOffset) const
    {
        // The lists and strings are filled in one pass while the table waits: a table entry needs
        // the absolute place of its string, and the strings start only where the lists end, which
        // is not known until all lists are built.
        Index index;
        const std::uint64_t listsOffset = recordsOffset + std::uint64_t(m_records.size());
        struct Distinct
        {
            // Relative to the start of the strings, unlike listOffset below, which is already
            // absolute because the lists' start is known beforehand.
            std::uint64_t stringOffset;
            std::uint32_t stringLength;
            std::uint64_t listOffset;
        };
        std::vector<Distinct> distinct;
        for (std::size_t i = 0; i < m_keys.size();) {
            // Moves j past the last entry with the same key, so [i, j) is one key's group. If "go"
            // has two records, j - i is 2 and its list takes 4 + 2 * 8 = 20 bytes, so the next
            // key's list starts 20 bytes further on.
            std::size_t j = i;
            while (j < m_keys.size() && m_keys[j].key == m_keys[i].key)
                ++j;
            distinct.push_back({std::uint64_t(index.strings.size()), std::uint32_t(m_keys[i].key.size()),
                                listsOffset + std::uint64_t(index.lists.size())});
            index.strings.append(m_keys[i].key);
            appendU32(index.lists, std::uint32_t(j - i));
            for (std::size_t k = i; k < j; ++k)
                appendU64(index.lists, recordsOffset + m_recordOffsets[m_keys[k].record]);
            i = j;
        }
        const std::uint64_t stringsOffset = listsOffset + std::uint64_t(index.lists.size());
        index.tableOffset = stringsOffset + std::uint64_t(index.strings.size());
        for (const Distinct& d : distinct) {
            // Each entry is 8 + 4 + 4 + 8 = 24 bytes, which must stay equal to kKeyEntrySize,
            // since the reader finds entry number n by multiplying. The zero fills bytes 12 to 15
            // and puts the list offset at byte 16, where lookup reads it.
            appendU64(index.table, stringsOffset + d.stringOffset);
            appendU32(index.table, d.stringLength);
            appendU32(index.table, 0);
            appendU64(index.table, d.listOffset);
        }
        index.keyCount = std::uint32_t(distinct.size());
        index.fileSize = index.tableOffset + std::uint64_t(index.table.size());
        return index;
    }

    QByteArray headerOf(DictionarySource source, const Index& index, std::uint64_t metaOffset,
                        std::uint32_t metaSize) const
    {
        using namespace dictionaryformat;
        // The fields go out in the exact order the constructor of MappedDictionary reads them by
        // fixed position, for example the version at 8, the key count at 16 and the file size at
        // 32. A new field belongs in the zero bytes at the end, or every later position shifts.
        QByteArray header(kMagic, sizeof kMagic);
        appendU32(header, kVersion);
        appendU32(header, std::uint32_t(source));
        appendU32(header, index.keyCount);
        appendU32(header, std::uint32_t(m_recordOffsets.size()));
        appendU64(header, index.tableOffset);
        appendU64(header, index.fileSize);
        appendU64(header, metaOffset);
        appendU32(header, metaSize);
        // The fields above take 52 bytes, so this adds 12 zeros to reach 64, where the metadata
        // starts.
        header.append(QByteArray(kHeaderSize - header.size(), '\0'));
        return header;
    }

    QByteArray m_records;
    std::vector<std::uint64_t> m_recordOffsets;
    std::vector<Key> m_keys;
};

// "個|个[ge4]" as CC-CEDICT writes a reference; one headword when both scripts agree.
QString cedictReference(const QJsonArray& entry)
{
    const QString traditional = entry.at(0).toString(), simplified = entry.at(1).toString();
    const QString headwords = traditional == simplified ? traditional : traditional + QLatin1Char('|') + simplified;
    return headwords + QLatin1Char('[') + entry.at(2).toString() + QLatin1Char(']');
}

// Resolves positions in a lookup table into written references. A missing or non-array value
// yields an empty list, because toArray returns an empty array for it, so entries without variants
// or classifiers need no special case.
QStringList cedictReferences(const QJsonValue& indexes, const QJsonArray& table)
{
    QStringList references;
    for (const QJsonValue& index : indexes.toArray()) {
        // A value that is not a number becomes -1 and is dropped by the range check, like a
        // position beyond the table. The entry keeps its other references.
        const int i = index.toInt(-1);
        if (i >= 0 && i < table.size())
            references.append(cedictReference(table.at(i).toArray()));
    }
    return references;
}

// ECDICT's CSV: fields separated by commas, quoted ones with "" for a quote.
std::vector<QList<QByteArray>> parseCsv(const QByteArray& data)
{
    std::vector<QList<QByteArray>> rows;
    QList<QByteArray> row;
    QByteArray field;
    const qsizetype n = data.size();
    qsizetype i = 0;
    // True once the current field has content or has been a quoted one, even an empty one. It
    // decides whether a quote opens a quoted field or is an ordinary character, as in 5" where the
    // quote follows text.
    bool fieldStarted = false;
    while (i < n) {
        const char c = data[i];
        if (c == '"' && !fieldStarted) {
            ++i;
            while (i < n) {
                if (data[i] == '"') {
                    // A doubled quote stands for one quote and the field goes on; a single one
                    // ends it. The input "a ""b""",c gives the fields a "b" and c. Commas and line
                    // breaks in between are kept as text.
                    if (i + 1 < n && data[i + 1] == '"') {
                        field.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(data[i++]);
            }
            fieldStarted = true;
        } else if (c == ',') {
            row.append(field);
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\n' || c == '\r') {
            row.append(field);
            field.clear();
            fieldStarted = false;
            // An empty line arrives here as one empty field and is not a row. A line of commas
            // alone has several fields and is kept.
            if (!(row.size() == 1 && row[0].isEmpty()))
                rows.push_back(row);
            row.clear();
            ++i;
            // Takes "\r\n" as one line end. Without this the "\n" would be read as a further,
            // empty line.
            if (c == '\r' && i < n && data[i] == '\n')
                ++i;
        } else {
            field.append(c);
            fieldStarted = true;
            ++i;
        }
    }
    // Keeps a last row that has no line break after it. The test on row covers data ending in a
    // comma, where the last field is empty and not started but still counts.
    if (fieldStarted || !row.isEmpty()) {
        row.append(field);
        rows.push_back(row);
    }
    return rows;
}

// dictd's numbers in the index: base64 digits, most significant first.
bool decodeDictdNumber(const QByteArray& digits, std::uint64_t& value)
{
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // Ten digits of six bits are 60 bits, so the value cannot overflow 64 bits.
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    value = 0;
    for (const char c : digits) {
        const qsizetype d = alphabet.indexOf(c);
        if (d < 0)
            return false;
        // Each digit shifts the earlier ones up by six bits: "BA" has the digits 1 and 0 and gives
        // 1 * 64 + 0 = 64.
        value = value * 64 + std::uint64_t(d);
    }
    return true;
}
} // namespace

void ConvertCcCedict(const QString& allJsPath, const QString& outputPath)
{
    QByteArray text = readAll(allJsPath);
    const QByteArray prefix = QByteArrayLiteral("export default ");
    // The file is a JavaScript module, not plain JSON. Whatever precedes the export is cut away
    // together with it, and the closing semicolon and blanks go below, since the JSON parser
    // rejects text after the value.
    const qsizetype start = text.indexOf(prefix);
    if (start < 0)
        fail(allJsPath, QStringLiteral("does not start with \"export default\""));
    text.remove(0, start + prefix.size());
    while (!text.isEmpty() && (text.endsWith(';') || std::isspace(uchar(text.back()))))
        text.chop(1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        fail(allJsPath, QStringLiteral("is not the expected JSON (%1)").arg(error.errorString()));
    const QJsonObject root = document.object();
    const QJsonArray all = root.value(QStringLiteral("all")).toArray();
    const QJsonArray variants = root.value(QStringLiteral("variantLookup")).toArray();
    const QJsonArray classifiers = root.value(QStringLiteral("classifierLookup")).toArray();
    if (all.isEmpty())
        fail(allJsPath, QStringLiteral("holds no entries"));

    DictionaryWriter writer;
    for (const QJsonValue& value : all) {
        const QJsonArray entry = value.toArray();
        // Only the first four values are required. The variant and classifier values may be absent
        // and then give empty fields.
        if (entry.size() < 4)
            fail(allJsPath, QStringLiteral("holds an entry with fewer than four fields"));
        const QString traditional = entry.at(0).toString(), simplified = entry.at(1).toString();
        QStringList senses;
        // Senses come as an array or as a single value; both end up as lines of one field.
        if (entry.at(3).isArray()) {
            for (const QJsonValue& sense : entry.at(3).toArray())
                senses.append(sense.toString());
        } else {
            senses.append(entry.at(3).toString());
        }
        // Index 4: the entries this one is a variant of; index 5: its classifiers. Both
        // point into the lookup tables as [traditional, simplified, pinyin].
        const std::uint32_t record = writer.addRecord(
            QStringList{traditional, simplified, entry.at(2).toString(), senses.join(QLatin1Char('\n')),
                        cedictReferences(entry.at(5), classifiers).join(QLatin1Char('\n')),
                        cedictReferences(entry.at(4), variants).join(QLatin1Char('\n'))});
        writer.fileUnder(traditional, record);
        writer.fileUnder(simplified, record);
    }
    // The reader takes the metadata by position, so the empty fourth item has to stay: it is the
    // place of the .dict.dz path.
    writer.write(outputPath, DictionarySource::CcCedict,
                 {QStringLiteral("zh-CN"), QStringLiteral("en"), QStringLiteral("CC-CEDICT"), QString(),
                  QFileInfo(allJsPath).fileName()});
}

void ConvertEcdict(const QString& csvPath, const QString& outputPath)
{
    const std::vector<QList<QByteArray>> rows = parseCsv(readAll(csvPath));
    if (rows.empty())
        fail(csvPath, QStringLiteral("is empty"));
    const QList<QByteArray>& header = rows.front();
    // The fields a record keeps, in its order, by their names in the CSV's header.
    static const char* const wanted[] = {"word", "phonetic", "definition", "translation", "pos", "exchange",
                                         "tag",  "collins",  "oxford",     "bnc",         "frq"};
    // Positions in the CSV, in the order of wanted. Looking them up by name lets the CSV reorder
    // or add columns without changing the records, while a missing column stops the conversion
    // before anything is written.
    std::vector<qsizetype> columns;
    for (const char* name : wanted) {
        const qsizetype column = header.indexOf(QByteArray(name));
        if (column < 0)
            fail(csvPath, QStringLiteral("has no column \"%1\"").arg(QLatin1String(name)));
        columns.push_back(column);
    }
    DictionaryWriter writer;
    // Starts at 1 because row 0 is the header.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const QList<QByteArray>& row = rows[r];
        QList<QByteArray> fields;
        for (const qsizetype column : columns) {
            // A row shorter than the header gets empty fields for what it lacks, so each record
            // still has all eleven fields at their fixed places.
            QByteArray field = column < row.size() ? row[column] : QByteArray();
            field.replace("\\n", "\n");
            fields.append(field);
        }
        if (fields.front().isEmpty())
            continue;
        const std::uint32_t record = writer.addRecord(fields);
        writer.fileUnder(QString::fromUtf8(fields.front()), record);
    }
    writer.write(outputPath, DictionarySource::Ecdict,
                 {QStringLiteral("en"), QStringLiteral("zh-CN"), QStringLiteral("ECDICT"), QString(),
                  QFileInfo(csvPath).fileName()});
}

void ConvertFreeDict(const QString& indexPath, const QString& dictDzPath, const QString& outputPath)
{
    // The languages are taken from the name alone: "freedict-deu-eng.index" captures "deu" and
    // "eng". Another name is refused, because the direction would be unknown.
    static const QRegularExpression pairPattern(QStringLiteral("^freedict-([a-z]{3})-([a-z]{3})\\.index$"));
    const QRegularExpressionMatch pair = pairPattern.match(QFileInfo(indexPath).fileName());
    if (!pair.hasMatch())
        fail(indexPath, QStringLiteral("is not named freedict-SRC-DST.index"));
    const QString sourceLanguage = CatalogueCodeForIso3(pair.captured(1));
    const QString targetLanguage = CatalogueCodeForIso3(pair.captured(2));
    if (sourceLanguage.isEmpty() || targetLanguage.isEmpty())
        fail(indexPath, QStringLiteral("pairs a language the catalogue does not have"));

    const QByteArray index = readAll(indexPath);
    DictionaryWriter writer;
    int lineNumber = 0;
    // The text file itself is not opened here; only its path and each entry's place in it are
    // stored. It has to be present when entries are looked up.
    for (const QByteArray& line : index.split('\n')) {
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        std::uint64_t offset = 0, length = 0;
        // The number of parts is tested first, so the two indexed reads after it are within range.
        // The length limit exists because the record stores it in 32 bits.
        if (parts.size() != 3 || !decodeDictdNumber(parts[1], offset) || !decodeDictdNumber(parts[2], length) ||
            length > 0xffffffffu)
            fail(indexPath, QStringLiteral("has a malformed line %1").arg(lineNumber));
        // dictfmt's own entries: the database's name, URL, and so on.
        if (parts[0].startsWith("00database") || parts[0].startsWith("00-database"))
            continue;
        const QString headword = QString::fromUtf8(parts[0]).trimmed();
        if (headword.isEmpty())
            continue;
        // The 12 bytes MappedDictionary::record expects as the second field: the offset in 8 and
        // the length in 4, both little-endian. They are binary, which is why this record goes
        // through the QByteArray overload and not through UTF-8 conversion.
        QByteArray span;
        std::uint64_t offsetLe = qToLittleEndian(offset);
        std::uint32_t lengthLe = qToLittleEndian(std::uint32_t(length));
        span.append(reinterpret_cast<const char*>(&offsetLe), 8);
        span.append(reinterpret_cast<const char*>(&lengthLe), 4);
        const std::uint32_t record = writer.addRecord(QList<QByteArray>{headword.toUtf8(), span});
        writer.fileUnder(headword, record);
    }
    writer.write(outputPath, DictionarySource::FreeDict,
                 {sourceLanguage, targetLanguage,
                  QStringLiteral("FreeDict %1-%2").arg(pair.captured(1), pair.captured(2)), dictDzPath,
                  QFileInfo(indexPath).fileName()});
}
