// Any text through the gloss's word cutters, Chinese (with a small word list converted at
// start, Latin words and a word across a Latin letter among its words) and English: the
// tokens follow each other inside the text, none is empty, and what lies between them is
// blank.
#include "dictionary/wordfrequencies.h"
#include "service/wordsegmenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const WordFrequencies& Words()
{
    static const std::unique_ptr<WordFrequencies> words = [] {
        static QTemporaryDir dir;
        QFile source(dir.filePath(QStringLiteral("dict.txt")));
        if (!source.open(QIODevice::WriteOnly))
            __builtin_trap();
        source.write("中 50 n\n中国 30 ns\n中国人 5 n\n国 7 n\n人 40 n\n今天 90 t\n今天天气 3 i\n天气 20 n\n"
                     "T恤 4 n\n卡拉OK 2 n\n3G 2 eng\n了 900 ul\n𠀀𠀁 1 x\n");
        source.close();
        const QString converted = dir.filePath(QStringLiteral("words.tlxfreq"));
        ConvertWordFrequencies(source.fileName(), converted);
        return std::make_unique<WordFrequencies>(converted);
    }();
    return *words;
}

void Check(const QString& text, const std::vector<TextToken>& tokens)
{
    qsizetype at = 0;
    for (const TextToken& token : tokens) {
        if (token.start < at || token.length <= 0 || token.start + token.length > text.size())
            __builtin_trap();
        for (qsizetype i = at; i < token.start; ++i) {
            if (!text.at(i).isSpace())
                __builtin_trap(); // nothing but blanks is left out
        }
        at = token.start + token.length;
    }
    for (qsizetype i = at; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(text, SplitWords(text));
    Check(text, SegmentChinese(text, Words()));
    return 0;
}
