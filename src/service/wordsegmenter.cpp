#include "service/wordsegmenter.h"

#include "dictionary/wordfrequencies.h"

#include <QChar>

#include <cmath>
#include <limits>

namespace {

enum class CharClass
{
    Break,
    Blank,
    Han,
    Letter,
    Digit,
    Other,
};

struct CodePoint
{
    char32_t value = 0;
    qsizetype size = 1; // in UTF-16 code units
};

CodePoint codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    return {c.unicode(), 1};
}

CharClass classOf(char32_t c, bool hanIsLetter)
{
    if (c == u'\n' || c == u'\r' || c == 0x0b || c == 0x0c || c == 0x85 || c == 0x2028 || c == 0x2029)
        return CharClass::Break;
    if (QChar::isSpace(c))
        return CharClass::Blank;
    if (QChar::script(c) == QChar::Script_Han)
        return hanIsLetter ? CharClass::Letter : CharClass::Han;
    if (QChar::isDigit(c))
        return CharClass::Digit;
    if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
        return CharClass::Letter;
    return CharClass::Other;
}

CharClass classAt(QStringView text, qsizetype at, bool hanIsLetter)
{
    return classOf(codePointAt(text, at).value, hanIsLetter);
}

// A run of letters and digits that starts at `from`: its end, and whether it holds a
// letter. An apostrophe or a hyphen between two letters ("don't", "well-known") and a "."
// or "," between two digits ("3.5", "1,000") belong to it.
struct WordRun
{
    qsizetype end = 0;
    bool hasLetter = false;
};

WordRun wordRun(QStringView text, qsizetype from, bool hanIsLetter)
{
    WordRun run{from, false};
    CharClass previous = CharClass::Other;
    while (run.end < text.size()) {
        const CodePoint here = codePointAt(text, run.end);
        const CharClass kind = classOf(here.value, hanIsLetter);
        if (kind == CharClass::Letter || kind == CharClass::Digit) {
            run.hasLetter = run.hasLetter || kind == CharClass::Letter;
            previous = kind;
            run.end += here.size;
            continue;
        }
        if (run.end + 1 >= text.size())
            break;
        const CharClass next = classAt(text, run.end + 1, hanIsLetter);
        const bool inWord = (here.value == u'\'' || here.value == 0x2019 || here.value == u'-') &&
                            previous == CharClass::Letter && next == CharClass::Letter;
        const bool inNumber =
            (here.value == u'.' || here.value == u',') && previous == CharClass::Digit && next == CharClass::Digit;
        if (!inWord && !inNumber)
            break;
        ++run.end;
    }
    return run;
}

// The pieces a run of Chinese text is cut between: each Chinese character, each run of
// letters or digits.
struct Atom
{
    qsizetype start = 0;
    bool han = false;
    bool hasLetter = false;
};

// The atoms of the run of Chinese characters, letters and digits at `from`; the last
// entry marks its end.
std::vector<Atom> atomsOfBlock(QStringView text, qsizetype from)
{
    std::vector<Atom> atoms;
    qsizetype at = from;
    while (at < text.size()) {
        const CodePoint here = codePointAt(text, at);
        const CharClass kind = classOf(here.value, false);
        if (kind == CharClass::Han) {
            atoms.push_back({at, true, false});
            at += here.size;
        } else if (kind == CharClass::Letter || kind == CharClass::Digit) {
            const WordRun run = wordRun(text, at, false);
            atoms.push_back({at, false, run.hasLetter});
            at = run.end;
        } else {
            break;
        }
    }
    atoms.push_back({at, false, false});
    return atoms;
}

// Cuts the block of atoms into words along the most probable path, as TextTokens.
void cutBlock(QStringView text, const std::vector<Atom>& atoms, const WordFrequencies& words, qsizetype longestWord,
              std::vector<TextToken>& tokens)
{
    const qsizetype from = atoms.front().start;
    const qsizetype to = atoms.back().start;
    const int count = int(atoms.size()) - 1;
    // Which atom begins at each position of the block (-1: none).
    std::vector<int> atomAt(std::size_t(to - from + 1), -1);
    for (int a = 0; a <= count; ++a)
        atomAt[std::size_t(atoms[std::size_t(a)].start - from)] = a;
    const double logTotal = std::log(double(words.total()));
    std::vector<double> best(std::size_t(count) + 1, 0.0);
    std::vector<int> next(std::size_t(count) + 1, count);
    std::vector<char> partOfSpeech(std::size_t(count) + 1, '\0');
    std::vector<WordFrequencies::Word> found;
    for (int a = count - 1; a >= 0; --a) {
        const qsizetype start = atoms[std::size_t(a)].start;
        words.wordsStarting(text.sliced(start, to - start), found);
        double bestScore = -std::numeric_limits<double>::infinity();
        int bestEnd = -1;
        // Shortest first: ">=" lets the longer word win a tie.
        for (const WordFrequencies::Word& word : found) {
            const int end = word.length <= longestWord ? atomAt[std::size_t(start + word.length - from)] : -1;
            if (end < 0)
                continue;
            const double score =
                std::log(double(std::max<std::uint32_t>(word.frequency, 1))) - logTotal + best[std::size_t(end)];
            if (score >= bestScore) {
                bestScore = score;
                bestEnd = end;
                partOfSpeech[std::size_t(a)] = word.partOfSpeech;
            }
        }
        if (bestEnd < 0) { // no word of the list begins here: the atom on its own
            bestEnd = a + 1;
            bestScore = -logTotal + best[std::size_t(bestEnd)];
        }
        best[std::size_t(a)] = bestScore;
        next[std::size_t(a)] = bestEnd;
    }
    for (int a = 0; a < count; a = next[std::size_t(a)]) {
        const int end = next[std::size_t(a)];
        const Atom& atom = atoms[std::size_t(a)];
        const bool number = end == a + 1 && !atom.han && !atom.hasLetter;
        tokens.push_back({number ? TextToken::Kind::Number : TextToken::Kind::Word, atom.start,
                          atoms[std::size_t(end)].start - atom.start, partOfSpeech[std::size_t(a)]});
    }
}

// The tokens of a text; Chinese runs cut with the word list when there is one.
std::vector<TextToken> tokensOf(QStringView text, const WordFrequencies* words, qsizetype longestWord)
{
    std::vector<TextToken> tokens;
    const bool hanIsLetter = words == nullptr;
    qsizetype at = 0;
    while (at < text.size()) {
        const CodePoint here = codePointAt(text, at);
        const CharClass kind = classOf(here.value, hanIsLetter);
        qsizetype end = at + here.size;
        if (kind == CharClass::Blank) {
            // nothing: blanks only part tokens
        } else if (kind == CharClass::Break) {
            // Blank lines and the blanks on them are one break.
            qsizetype lastBreak = at;
            for (CharClass c; end < text.size() && (c = classAt(text, end, true)) <= CharClass::Blank; ++end) {
                if (c == CharClass::Break)
                    lastBreak = end;
            }
            end = lastBreak + 1;
            tokens.push_back({TextToken::Kind::LineBreak, at, end - at});
        } else if (kind == CharClass::Other) {
            while (end < text.size() && classAt(text, end, hanIsLetter) == CharClass::Other)
                end += codePointAt(text, end).size;
            tokens.push_back({TextToken::Kind::Punctuation, at, end - at});
        } else if (words) {
            const std::vector<Atom> atoms = atomsOfBlock(text, at);
            cutBlock(text, atoms, *words, longestWord, tokens);
            end = atoms.back().start;
        } else {
            const WordRun run = wordRun(text, at, true);
            tokens.push_back({run.hasLetter ? TextToken::Kind::Word : TextToken::Kind::Number, at, run.end - at});
            end = run.end;
        }
        at = end;
    }
    return tokens;
}

} // namespace

std::vector<TextToken> SplitWords(QStringView text)
{
    return tokensOf(text, nullptr, 0);
}

std::vector<TextToken> SegmentChinese(QStringView text, const WordFrequencies& words, qsizetype longestWord)
{
    return tokensOf(text, &words, longestWord);
}
