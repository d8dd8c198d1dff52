/*
 * Gives random access to the text in a dictzip file, a gzip file whose header lists the compressed
 * size of each chunk. The constructor maps the file only to parse that header into a table of
 * chunk positions, then drops the mapping. After that, read works out which chunks a span touches,
 * takes each from a small cache or inflates it on its own, and joins the pieces. The table stays
 * fixed after construction and the cache has a mutex, so concurrent reads are possible.
 */
#include "dictionary/dictzip.h"
#include "dictionary/regularfile.h"

#include "dictionary/dictionary.h"

#include <zlib.h>

#include <unistd.h>

namespace {
std::uint16_t le16(const uchar* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
} // namespace

DictzipFile::DictzipFile(const QString& path) : m_path(path), m_file(path)
{
    mapHeader();
    // The gzip header: ID1 ID2 CM FLG MTIME(4) XFL OS, then the optional fields FLG names.
    const uchar* p = m_data;
    if (p[0] != 0x1f || p[1] != 0x8b || p[2] != 8)
        fail(QStringLiteral("is not a gzip file"));
    const uchar flags = p[3];
    if (!(flags & 0x04))
        fail(QStringLiteral("has no dictzip chunk table"));
    const std::uint64_t extraEnd = readExtraField();
    // readExtraField must run first: it sizes the table and leaves each chunk's compressed size
    // one place after its index. With the header ending at 100 and sizes 50 and 60, the sums
    // become 100, 150, 210, and chunk 1 occupies [150, 210).
    m_chunkStarts[0] = skipNameCommentAndCrc(flags, extraEnd);
    for (std::size_t i = 1; i < m_chunkStarts.size(); ++i)
        m_chunkStarts[i] += m_chunkStarts[i - 1];
    // The chunks themselves are read with pread: what a lookup reads stays in the page
    // cache instead of the process's resident memory, and a file cut short after it was
    // opened is an error in words rather than a SIGBUS.
    m_file.unmap(const_cast<uchar*>(m_data));
    m_data = nullptr;
}

void DictzipFile::mapHeader()
{
    if (const QString why = OpenRegularFile(m_file); !why.isEmpty())
        fail(QStringLiteral("cannot be opened (%1)").arg(why));
    m_size = std::uint64_t(m_file.size());
    // Also covers the fixed header bytes and the extra field's length, which are read without
    // further checks.
    if (m_size < 18)
        fail(QStringLiteral("is too short to be a dictzip file"));
    m_data = m_file.map(0, qint64(m_size));
    if (!m_data)
        fail(QStringLiteral("cannot be mapped (%1)").arg(m_file.errorString()));
}

std::uint64_t DictzipFile::readExtraField()
{
    const uchar* p = m_data;
    std::uint64_t pos = 10;
    const std::uint64_t extraLength = le16(p + pos);
    pos += 2;
    const std::uint64_t extraEnd = pos + extraLength;
    if (extraEnd > m_size)
        fail(QStringLiteral("is cut short in its header"));
    bool found = false;
    // Subfields: SI1 SI2 LEN(2), then LEN bytes.
    while (pos + 4 <= extraEnd) {
        const uchar si1 = p[pos], si2 = p[pos + 1];
        const std::uint64_t length = le16(p + pos + 2);
        pos += 4;
        if (pos + length > extraEnd)
            fail(QStringLiteral("has a corrupt gzip header"));
        if (si1 == 'R' && si2 == 'A') {
            readChunkTable(p + pos, length);
            found = true;
        }
        // Other subfields are skipped by their length, as gzip lets several share the extra field.
        pos += length;
    }
    if (!found)
        fail(QStringLiteral("has no dictzip chunk table"));
    return extraEnd;
}

void DictzipFile::readChunkTable(const uchar* field, std::uint64_t length)
{
    // VER(2) CHLEN(2) CHCNT(2), then the compressed size of each chunk.
    if (length < 6)
        fail(QStringLiteral("has a corrupt dictzip chunk table"));
    const std::uint16_t version = le16(field);
    m_chunkLength = le16(field + 2);
    const std::uint64_t count = le16(field + 4);
    // The chunk length is a divisor in read, so zero has to be refused. The last test keeps the
    // loop below inside the subfield: 3 chunks need 6 + 2 * 3 = 12 bytes.
    if (version != 1 || m_chunkLength == 0 || length < 6 + 2 * count)
        fail(QStringLiteral("has a corrupt dictzip chunk table"));
    // One more entry than chunks, so that chunk i always has an end at i + 1.
    m_chunkStarts.resize(count + 1);
    for (std::uint64_t i = 0; i < count; ++i)
        m_chunkStarts[i + 1] = le16(field + 6 + 2 * i);
}

std::uint64_t DictzipFile::skipNameCommentAndCrc(uchar flags, std::uint64_t pos) const
{
    // FNAME and FCOMMENT: zero-terminated; FHCRC: two bytes.
    for (const uchar flag : {uchar(0x08), uchar(0x10)}) {
        if (!(flags & flag))
            continue;
        while (pos < m_size && m_data[pos] != 0)
            ++pos;
        // Steps over the terminating zero. If there was none, pos ends up beyond m_size and the
        // check below reports it.
        ++pos;
    }
    if (flags & 0x02)
        pos += 2;
    if (pos > m_size)
        fail(QStringLiteral("is cut short in its header"));
    return pos;
}

void DictzipFile::fail(const QString& what) const
{
    throw DictionaryError(QStringLiteral("The dictionary text %1 %2.").arg(m_path, what));
}

QByteArray DictzipFile::inflateChunk(std::size_t index, std::uint32_t needed) const
{
    const std::uint64_t start = m_chunkStarts[index], end = m_chunkStarts[index + 1];
    if (end > m_size)
        fail(QStringLiteral("is cut short"));
    // Only the chunk's first `needed` bytes: inflating stops there.
    QByteArray out(qsizetype(needed), Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select raw deflate: a chunk taken from the middle of the file has no
    // gzip header or trailer of its own.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        fail(QStringLiteral("cannot be inflated"));
    QByteArray compressed(qsizetype(end - start), Qt::Uninitialized);
    // pread takes its own position and leaves the file's alone, so threads can share the handle
    // without a lock.
    if (::pread(m_file.handle(), compressed.data(), std::size_t(compressed.size()), off_t(start)) != compressed.size())
        fail(QStringLiteral("is cut short"));
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const std::uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    // Z_BUF_ERROR only says that no more progress was possible, which is fine once the output
    // holds all that was asked for.
    if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && produced == needed))
        fail(QStringLiteral("has a corrupt chunk"));
    if (produced != needed)
        fail(QStringLiteral("is shorter than its index says"));
    return out;
}

QByteArray DictzipFile::cachedChunk(std::size_t index, std::uint32_t needed) const
{
    {
        std::lock_guard lock(m_cacheMutex);
        for (const CachedChunk& cached : m_cache) {
            // An entry may hold only the beginning of its chunk, so it serves only requests that
            // are no longer than it.
            if (cached.index == index && std::uint64_t(cached.bytes.size()) >= needed)
                return cached.bytes;
        }
    }
    // Inflated without the lock, so a slow chunk does not hold up other readers. Two threads may
    // then inflate the same chunk and both store it, and either copy will do.
    const QByteArray bytes = inflateChunk(index, needed);
    std::lock_guard lock(m_cacheMutex);
    // The entry added first goes first; a hit does not renew its place.
    if (m_cache.size() >= kCachedChunks)
        m_cache.erase(m_cache.begin());
    m_cache.push_back({index, bytes});
    return bytes;
}

QByteArray DictzipFile::read(std::uint64_t offset, std::uint32_t length) const
{
    const std::size_t chunkCount = m_chunkStarts.size() - 1;
    if (length == 0)
        return {};
    // The last byte wanted, not one past it, so a span ending exactly at a chunk's end does not
    // touch the next chunk.
    const std::uint64_t last = offset + length - 1;
    if (offset / m_chunkLength >= chunkCount || last / m_chunkLength >= chunkCount)
        fail(QStringLiteral("is shorter than its index says"));
    QByteArray text;
    text.reserve(qsizetype(length));
    for (std::size_t chunk = offset / m_chunkLength; chunk <= last / m_chunkLength; ++chunk) {
        const std::uint64_t chunkStart = std::uint64_t(chunk) * m_chunkLength;
        // The part of this chunk inside the span. With chunks of 1000, offset 950 and length 100,
        // chunk 0 gives [950, 1000) and chunk 1 gives [0, 50), of which only the first 50 bytes
        // are inflated.
        const std::uint64_t from = std::max(offset, chunkStart) - chunkStart;
        const std::uint64_t to = std::min(last + 1, chunkStart + m_chunkLength) - chunkStart;
        const QByteArray bytes = cachedChunk(chunk, std::uint32_t(to));
        text.append(bytes.constData() + from, qsizetype(to - from));
    }
    return text;
}
