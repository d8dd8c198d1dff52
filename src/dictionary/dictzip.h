#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// A dictzip file (.dict.dz) read at random: gzip whose FEXTRA field holds the subfield "RA"
// with the length of the uncompressed chunks and the compressed size of each. A byte range
// of the text is read by inflating only the chunks that hold it. The header is mapped, the
// chunks read with pread; safe to read from several threads at once. Every failure throws DictionaryError naming the
// file.
class DictzipFile
{
public:
    explicit DictzipFile(const QString& path);

    // `length` bytes of the uncompressed text from `offset`.
    QByteArray read(std::uint64_t offset, std::uint32_t length) const;

private:
    // Opens the file and maps it for the header to be read.
    void mapHeader();
    // Reads the header's extra field (FEXTRA) and the chunk table in it; where the field ends.
    std::uint64_t readExtraField();
    // The dictzip subfield "RA": the chunks' length and the compressed size of each.
    void readChunkTable(const uchar* field, std::uint64_t length);
    // Where the compressed data starts: after the header's name, comment and checksum.
    std::uint64_t skipNameCommentAndCrc(uchar flags, std::uint64_t pos) const;
    // The first `needed` bytes of a chunk (at least), from the cache of the chunks read last.
    QByteArray cachedChunk(std::size_t index, std::uint32_t needed) const;
    QByteArray inflateChunk(std::size_t index, std::uint32_t needed) const;
    [[noreturn]] void fail(const QString& what) const;

    QString m_path;
    QFile m_file;
    const uchar* m_data = nullptr; // the header, while the constructor reads it
    std::uint64_t m_size = 0;
    std::uint32_t m_chunkLength = 0;
    // Offset of each chunk in the file, and one past the last one.
    std::vector<std::uint64_t> m_chunkStarts;

    // The chunks read last (a word with several entries is often looked up again).
    struct CachedChunk
    {
        std::size_t index;
        QByteArray bytes;
    };
    static constexpr std::size_t kCachedChunks = 32;
    mutable std::mutex m_cacheMutex;
    mutable std::vector<CachedChunk> m_cache;
};
