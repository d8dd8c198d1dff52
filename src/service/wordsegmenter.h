#pragma once

#include <QStringView>

#include <limits>
#include <vector>

class WordFrequencies;

// A piece of a text as a word-by-word gloss takes it: a word, a number, a run of
// punctuation, or a line break. Blanks between them are no token.
struct TextToken
{
    enum class Kind
    {
        Word,        // a Chinese word, or a run of letters (an apostrophe or hyphen inside)
        Number,      // digits, with "." or "," between two of them
        Punctuation, // a run of anything else that is not blank: "，", "...", "。」"
        LineBreak,   // one or more line breaks in a row
    };
    Kind kind = Kind::Word;
    qsizetype start = 0;
    qsizetype length = 0;
    char partOfSpeech = 0; // a word of the Chinese word list: its part of speech (WordFrequencies::Word)

    bool operator==(const TextToken&) const = default;
};

// A text whose words stand between blanks (English): each run of letters and digits is
// one token.
std::vector<TextToken> SplitWords(QStringView text);

// A Chinese text: as SplitWords, but each run of Chinese characters (with the letters and
// digits that touch it) is cut into the words of the list along the most probable path,
// each word's probability its count over the list's total: the path whose product is the
// largest wins, the longer word on a tie. A character that begins no word of the list
// stands alone; a run of letters or digits stays whole, and a word of the list is taken
// across one ("T恤", "卡拉OK") only when it covers that run whole. Words of the list longer
// than `longestWord` code units are left out (a word re-cut into shorter ones). Throws
// DictionaryError when the list's file turns out corrupt.
std::vector<TextToken> SegmentChinese(QStringView text, const WordFrequencies& words,
                                      qsizetype longestWord = std::numeric_limits<qsizetype>::max());
