#include "dictionary/dictionary.h"
#include "dictionary/dictionaryformat.h"
#include "dictionary/dictzip.h"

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

    DictionarySource source() const override { return source_; }
    QString sourceLanguage() const override { return sourceLanguage_; }
    QString targetLanguage() const override { return targetLanguage_; }
    QString name() const override { return name_; }
    QList<DictionaryRecord> lookup(const QString& text, qsizetype maxRecords) const override;
    bool contains(const QString& text) const override;

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw DictionaryError(QStringLiteral("The dictionary file %1 %2.").arg(path_, what));
    }
    [[noreturn]] void corrupt() const { fail(QStringLiteral("is corrupt or cut short")); }
    // The bounds-checked reads: each throws when [offset, offset + size) is not in the file.
    void check(std::uint64_t offset, std::uint64_t size) const
    {
        if (offset > size_ || size > size_ - offset)
            corrupt();
    }
    std::uint32_t u32(std::uint64_t offset) const
    {
        check(offset, 4);
        std::uint32_t v;
        std::memcpy(&v, data_ + offset, 4);
        return qFromLittleEndian(v);
    }
    std::uint64_t u64(std::uint64_t offset) const
    {
        check(offset, 8);
        std::uint64_t v;
        std::memcpy(&v, data_ + offset, 8);
        return qFromLittleEndian(v);
    }
    QByteArray bytes(std::uint64_t& offset) const
    {
        const std::uint32_t length = u32(offset);
        check(offset + 4, length);
        QByteArray b(reinterpret_cast<const char*>(data_ + offset + 4), qsizetype(length));
        offset += 4 + std::uint64_t(length);
        return b;
    }
    // The key table's index of `key`, or -1.
    qint64 find(const QString& text) const;
    DictionaryRecord record(std::uint64_t offset) const;
    const DictzipFile& dictzip() const;

    QString path_;
    QFile file_;
    const uchar* data_ = nullptr;
    std::uint64_t size_ = 0;
    DictionarySource source_ = DictionarySource::CcCedict;
    std::uint32_t keyCount_ = 0;
    std::uint64_t keyTable_ = 0;
    QString sourceLanguage_, targetLanguage_, name_, dictzipPath_;
    mutable std::mutex dictzipMutex_;
    mutable std::unique_ptr<DictzipFile> dictzip_;
};

MappedDictionary::MappedDictionary(const QString& path) : path_(path), file_(path)
{
    using namespace dictionaryformat;
    if (!file_.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot be opened (%1)").arg(file_.errorString()));
    size_ = std::uint64_t(file_.size());
    if (size_ < kHeaderSize)
        fail(QStringLiteral("is too short to be a dictionary"));
    data_ = file_.map(0, qint64(size_));
    if (!data_)
        fail(QStringLiteral("cannot be mapped (%1)").arg(file_.errorString()));
    if (std::memcmp(data_, kMagic, sizeof kMagic) != 0)
        fail(QStringLiteral("is not a converted dictionary"));
    if (u32(8) != kVersion)
        fail(QStringLiteral("has a format version this program does not read"));
    const std::uint32_t source = u32(12);
    if (source > std::uint32_t(DictionarySource::FreeDict))
        corrupt();
    source_ = DictionarySource(source);
    keyCount_ = u32(16);
    keyTable_ = u64(24);
    if (u64(32) != size_)
        corrupt();
    check(keyTable_, std::uint64_t(keyCount_) * kKeyEntrySize);
    std::uint64_t meta = u64(40);
    const std::uint64_t metaEnd = meta + u32(48);
    check(meta, metaEnd - meta);
    sourceLanguage_ = QString::fromUtf8(bytes(meta));
    targetLanguage_ = QString::fromUtf8(bytes(meta));
    name_ = QString::fromUtf8(bytes(meta));
    dictzipPath_ = QString::fromUtf8(bytes(meta));
    if (meta > metaEnd)
        corrupt();
    if (source_ == DictionarySource::FreeDict && QDir::isRelativePath(dictzipPath_))
        dictzipPath_ = QFileInfo(path_).dir().filePath(dictzipPath_);
}

qint64 MappedDictionary::find(const QString& text) const
{
    const QByteArray key = DictionaryKey(text).toUtf8();
    if (key.isEmpty())
        return -1;
    qint64 low = 0, high = qint64(keyCount_);
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        const std::uint64_t entry = keyTable_ + std::uint64_t(middle) * dictionaryformat::kKeyEntrySize;
        const std::uint64_t offset = u64(entry);
        const std::uint32_t length = u32(entry + 8);
        check(offset, length);
        const int order = std::memcmp(data_ + offset, key.constData(), std::min<std::size_t>(length, key.size()));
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
    std::lock_guard lock(dictzipMutex_);
    if (!dictzip_)
        dictzip_ = std::make_unique<DictzipFile>(dictzipPath_);
    return *dictzip_;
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
    if (source_ == DictionarySource::FreeDict) {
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
    const std::uint64_t entry = keyTable_ + std::uint64_t(index) * dictionaryformat::kKeyEntrySize;
    const std::uint64_t list = u64(entry + 16);
    const std::uint32_t count = u32(list);
    check(list + 4, std::uint64_t(count) * 8);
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
    if (QCoreApplication::instance())
        programFolder = QCoreApplication::applicationDirPath();
    else
        programFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/tramlex/dictionaries"));
}

QStringList DictionaryFilesIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}
