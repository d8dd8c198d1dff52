#pragma once

#include "dictionary/dictionary.h"

#include <QFile>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// A list of Chinese words with how often each occurs in a large body of text, as the
// word cutter of a gloss needs it: the build converts jieba's dict.txt (one "word count
// part-of-speech" a line) once into a read-only file of the words sorted by their UTF-16
// code units, which is memory-mapped at first use:
//   header (32 bytes): magic "TRLXFREQ", u32 version, u32 word count, u64 the counts'
//     sum, u32 the longest word's length in UTF-16 code units, u32 the text's length in
//     code units
//   the index of first code units (65,537 u32): the words that begin with unit u are
//     those from index[u] to index[u + 1] (the last entry is the word count)
//   per word (12 bytes): u32 offset of its text, u16 its length (both in code units),
//     u8 the first letter of its part of speech ("u" a particle, "n" a noun, ...), u8 zero,
//     u32 its count
//   the words' text, UTF-16, little-endian
// All numbers are little-endian.
class WordFrequencies final
{
public:
    struct Word
    {
        qsizetype length = 0;        // in UTF-16 code units
        std::uint32_t frequency = 0; // how often it occurs
        char partOfSpeech = 0;       // jieba's tag's first letter; 0 when the list gives none
    };

    // Maps the file and checks its header: throws DictionaryError.
    explicit WordFrequencies(const QString& path);
    WordFrequencies(const WordFrequencies&) = delete;
    WordFrequencies& operator=(const WordFrequencies&) = delete;

    // Every word of the list that the text starts with, shortest first, into found
    // (cleared first). Throws DictionaryError when the file turns out corrupt.
    void wordsStarting(QStringView text, std::vector<Word>& found) const;
    // The word itself, when the list holds it.
    std::optional<Word> find(QStringView word) const;
    // The sum of every word's count.
    std::uint64_t total() const { return m_total; }
    std::uint32_t wordCount() const { return m_count; }

private:
    struct Entry
    {
        std::uint32_t offset;
        std::uint16_t length;
        char partOfSpeech;
        std::uint32_t frequency;
    };
    Entry entry(std::uint32_t index) const;
    // The code unit of an entry at a position, or -1 past its end.
    int unitAt(const Entry& entry, qsizetype position) const;
    [[noreturn]] void corrupt() const;

    QString m_path;
    QFile m_file;
    const uchar* m_data = nullptr;
    std::uint32_t m_count = 0;
    std::uint64_t m_total = 0;
    std::uint32_t m_longest = 0;
    std::uint32_t m_textUnits = 0;
    const uchar* m_firstUnits = nullptr;
    const uchar* m_entries = nullptr;
    const uchar* m_text = nullptr;
};

// The converted list's file name in the dictionaries' folder (DictionaryFolder()).
QString WordFrequenciesFileName();

// The build's conversion of jieba's dict.txt: a word listed twice keeps its last count,
// as jieba itself does. Throws DictionaryError naming the file it cannot read or write.
void ConvertWordFrequencies(const QString& textPath, const QString& outputPath);
