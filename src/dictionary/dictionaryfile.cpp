/*
 * Reads converted dictionaries through a memory map. Opening checks the header and loads the
 * metadata; a lookup normalizes the text to a key, finds it by binary search in the sorted key
 * table, follows the entry to its list of record offsets and decodes those records. For FreeDict
 * the record holds only a position, and the text comes from a DictzipFile opened at the first such
 * lookup. After construction only that pointer changes, under a mutex, which lets threads share
 * one object. Offsets taken from the file go through bounds checks, so a damaged file ends in
 * DictionaryError.
 */
#include "dictionary/dictionary.h"
#include "dictionary/dictionaryformat.h"
#include "dictionary/dictzip.h"
#include "dictionary/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <mutex>

namespace {
const QString kSuffix = QStringLiteral(".tlxdict");

class MappedDictionary final : public DictionaryFile
{
public:
    explicit MappedDictionary(const QString& path);

    DictionarySource source() const override { return m_source; }
    QString sourceLanguage() const override { return m_sourceLanguage; }
    QString targetLanguage() const override { return m_targetLanguage; }
    QString name() const override { return m_name; }
    QList<DictionaryRecord> lookup(const QString& text, qsizetype maxRecords) const override;
    bool contains(const QString& text) const override;

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw DictionaryError(QStringLiteral("The dictionary file %1 %2.").arg(m_path, what));
    }
    [[noreturn]] void corrupt() const { fail(QStringLiteral("is corrupt or cut short")); }
    // The bounds-checked reads: each throws when [offset, offset + size) is not in the file.
    void check(std::uint64_t offset, std::uint64_t size) const
    {
        // Compares by subtraction because offset + size could wrap around for a corrupt offset. In
        // a file of 100 bytes, offset 96 with size 8 fails, as 8 > 100 - 96.
        if (offset > m_size || size > m_size - offset)
            corrupt();
    }
    std::uint32_t u32(std::uint64_t offset) const
    {
        check(offset, 4);
        std::uint32_t v;
        // Copied rather than read through a cast pointer: numbers follow strings of any length, so
        // their offsets need not be aligned.
        std::memcpy(&v, m_data + offset, 4);
        return qFromLittleEndian(v);
    }
    std::uint64_t u64(std::uint64_t offset) const
    {
        check(offset, 8);
        std::uint64_t v;
        std::memcpy(&v, m_data + offset, 8);
        return qFromLittleEndian(v);
    }
    // Reads one length-prefixed string and moves offset past it, so repeated calls walk through
    // consecutive fields. The result is a copy and does not depend on the mapping.
    QByteArray bytes(std::uint64_t& offset) const
    {
        const std::uint32_t length = u32(offset);
        check(offset + 4, length);
        QByteArray b(reinterpret_cast<const char*>(m_data + offset + 4), qsizetype(length));
        offset += 4 + std::uint64_t(length);
        return b;
    }
    // The key table's index of `key`, or -1.
    qint64 find(const QString& text) const;
    DictionaryRecord record(std::uint64_t offset) const;
    const DictzipFile& dictzip() const;

    QString m_path;
    // Must live as long as m_data is used, because the mapping belongs to this open file.
    QFile m_file;
    const uchar* m_data = nullptr;
    std::uint64_t m_size = 0;
    DictionarySource m_source = DictionarySource::CcCedict;
    std::uint32_t m_keyCount = 0;
    std::uint64_t m_keyTable = 0;
    QString m_sourceLanguage, m_targetLanguage, m_name, m_dictzipPath;
    // Mutable because the const lookup opens the .dict.dz on demand; the mutex guards that one
    // step.
    mutable std::mutex m_dictzipMutex;
    mutable std::unique_ptr<DictzipFile> m_dictzip;
};

MappedDictionary::MappedDictionary(const QString& path) : m_path(path), m_file(path)
{
    using namespace dictionaryformat;
    if (const QString why = OpenRegularFile(m_file); !why.isEmpty())
        fail(QStringLiteral("cannot be opened (%1)").arg(why));
    m_size = std::uint64_t(m_file.size());
    // Guarantees the fixed header positions read below exist, including the magic, which is
    // compared without a bounds check of its own.
    if (m_size < kHeaderSize)
        fail(QStringLiteral("is too short to be a dictionary"));
    m_data = m_file.map(0, qint64(m_size));
    if (!m_data)
        fail(QStringLiteral("cannot be mapped (%1)").arg(m_file.errorString()));
    if (std::memcmp(m_data, kMagic, sizeof kMagic) != 0)
        fail(QStringLiteral("is not a converted dictionary"));
    if (u32(8) != kVersion)
        fail(QStringLiteral("has a format version this program does not read"));
    const std::uint32_t source = u32(12);
    // Relies on FreeDict being the last value of the enum. A source added after it would be
    // refused here until this test is changed.
    if (source > std::uint32_t(DictionarySource::FreeDict))
        corrupt();
    m_source = DictionarySource(source);
    m_keyCount = u32(16);
    m_keyTable = u64(24);
    // The size noted by the converter exposes a file cut short or extended, before any lookup
    // runs.
    if (u64(32) != m_size)
        corrupt();
    check(m_keyTable, std::uint64_t(m_keyCount) * kKeyEntrySize);
    std::uint64_t meta = u64(40);
    const std::uint64_t metaEnd = meta + u32(48);
    // The strings are read in the order the converter wrote them. Each read is checked only
    // against the end of the file, so the test after them catches strings that run past the
    // metadata.
    check(meta, metaEnd - meta);
    m_sourceLanguage = QString::fromUtf8(bytes(meta));
    m_targetLanguage = QString::fromUtf8(bytes(meta));
    m_name = QString::fromUtf8(bytes(meta));
    m_dictzipPath = QString::fromUtf8(bytes(meta));
    if (meta > metaEnd)
        corrupt();
    // A relative path is resolved from the dictionary file's folder, not from the working
    // directory, so the result does not depend on where the program was started.
    if (m_source == DictionarySource::FreeDict && QDir::isRelativePath(m_dictzipPath))
        m_dictzipPath = QFileInfo(m_path).dir().filePath(m_dictzipPath);
}

qint64 MappedDictionary::find(const QString& text) const
{
    const QByteArray key = DictionaryKey(text).toUtf8();
    if (key.isEmpty())
        return -1;
    // The key, if present, lies in [low, high). This works only while the table is sorted by bytes
    // with a shorter prefix first, as the converter's sortKeys leaves it.
    qint64 low = 0, high = qint64(m_keyCount);
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        const std::uint64_t entry = m_keyTable + std::uint64_t(middle) * dictionaryformat::kKeyEntrySize;
        const std::uint64_t offset = u64(entry);
        const std::uint32_t length = u32(entry + 8);
        check(offset, length);
        // Compares the common length, then lets the lengths decide. Looking for "good" at the
        // entry "go", the first two bytes are equal and 2 < 4, so the entry is less and the search
        // goes on to its right.
        const int order = std::memcmp(m_data + offset, key.constData(), std::min<std::size_t>(length, key.size()));
        const bool less = order < 0 || (order == 0 && length < std::uint64_t(key.size()));
        const bool equal = order == 0 && length == std::uint64_t(key.size());
        if (equal)
            return middle;
        if (less)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

const DictzipFile& MappedDictionary::dictzip() const
{
    // Held while the file is opened, so threads arriving together open it once. If opening throws,
    // the pointer stays null and the next lookup tries again. Once set it is not replaced, so the
    // returned reference stays valid as long as this object.
    std::lock_guard lock(m_dictzipMutex);
    if (!m_dictzip)
        m_dictzip = std::make_unique<DictzipFile>(m_dictzipPath);
    return *m_dictzip;
}

DictionaryRecord MappedDictionary::record(std::uint64_t offset) const
{
    const std::uint32_t count = u32(offset);
    offset += 4;
    // Each field takes at least its four bytes of length.
    check(offset, std::uint64_t(count) * 4);
    QList<QByteArray> raw;
    raw.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        raw.append(bytes(offset));
    DictionaryRecord record;
    if (m_source == DictionarySource::FreeDict) {
        // The size test makes the two copies below stay within the 12 bytes.
        if (raw.size() != 2 || raw[1].size() != qsizetype(dictionaryformat::kFreeDictSpanSize))
            corrupt();
        std::uint64_t textOffset;
        std::uint32_t textLength;
        std::memcpy(&textOffset, raw[1].constData(), 8);
        std::memcpy(&textLength, raw[1].constData() + 8, 4);
        const QByteArray text = dictzip().read(qFromLittleEndian(textOffset), qFromLittleEndian(textLength));
        record.fields = {QString::fromUtf8(raw[0]), QString::fromUtf8(text)};
        return record;
    }
    for (const QByteArray& field : std::as_const(raw))
        record.fields.append(QString::fromUtf8(field));
    return record;
}

QList<DictionaryRecord> MappedDictionary::lookup(const QString& text, qsizetype maxRecords) const
{
    const qint64 index = find(text);
    if (index < 0)
        return {};
    const std::uint64_t entry = m_keyTable + std::uint64_t(index) * dictionaryformat::kKeyEntrySize;
    const std::uint64_t list = u64(entry + 16);
    const std::uint32_t count = u32(list);
    // Covers the whole list, even if fewer records are wanted, and comes before the reserve.
    check(list + 4, std::uint64_t(count) * 8);
    // With 5 records, a maxRecords of 2 gives 2, 0 gives none and -1 gives all 5. Records beyond
    // the limit are not decoded.
    const std::uint32_t wanted = maxRecords < 0 ? count : std::uint32_t(std::min<qsizetype>(count, maxRecords));
    QList<DictionaryRecord> records;
    records.reserve(wanted);
    for (std::uint32_t i = 0; i < wanted; ++i)
        records.append(record(u64(list + 4 + 8 * std::uint64_t(i))));
    return records;
}

bool MappedDictionary::contains(const QString& text) const
{
    return find(text) >= 0;
}
} // namespace

QString DictionaryKey(const QString& text)
{
    // The stored keys were made by this same function, so a change here requires converting the
    // dictionaries again; otherwise existing keys may no longer be found. Blanks are collapsed
    // last, after normalization has turned wide spaces into ordinary ones.
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded().simplified();
}

std::unique_ptr<DictionaryFile> DictionaryFile::open(const QString& path)
{
    return std::make_unique<MappedDictionary>(path);
}

QString DictionaryFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TRAMLEX_DICTIONARY_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The executable sits in bin/ both in the build tree and once installed; the data sits
    // in share/tramlex/dictionaries beside it.
    QString programFolder;
    // applicationDirPath needs an application object. Without one the link to the running
    // executable under /proc gives the folder.
    if (QCoreApplication::instance())
        programFolder = QCoreApplication::applicationDirPath();
    else
        programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    // For a program in /usr/bin this gives /usr/share/tramlex/dictionaries. Whether the folder
    // exists is not checked.
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/tramlex/dictionaries"));
}

QStringList DictionaryFilesIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    // Sorted by name, so the order does not depend on the file system. A missing folder gives an
    // empty list.
    const QStringList names = dir.entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}
