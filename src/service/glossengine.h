#pragma once

#include "dictionary/wordfrequencies.h"
#include "service/engines.h"
#include "service/glosswords.h"
#include "service/servicewire.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class DictionaryShelf;
class OpenCcConverters;

// A gloss: the words of each sentence of a text, in order.
using GlossSentence = QList<GlossWord>;
using Gloss = QList<GlossSentence>;

// The gloss as plain text: a line a word, "word  reading  meaning" (Chinese) or
// "word (base)  meaning" (English), without the parts a word lacks, and a blank line
// between sentences.
QString RenderGloss(const Gloss& gloss);

// Opens the Chinese word list; called once, at the first Chinese gloss. Throws
// DictionaryError.
using WordListLoader = std::function<std::unique_ptr<WordFrequencies>()>;
// The word list installed beside the dictionaries.
std::unique_ptr<WordFrequencies> InstalledWordList();

// What the service answers, in place of its refusal, for a Chinese text into English or
// an English one into Chinese that no engine translates: each word with its reading and
// a short meaning from the dictionaries, sentence by sentence. Not a translation: replies
// tell it apart by its id. Chinese is cut into words with the word list (a Traditional
// text as its Simplified form); a Traditional target gets ECDICT's meanings converted.
// Loads nothing before its first gloss; safe from several threads at once.
class GlossEngine final : public TranslationEngine
{
public:
    GlossEngine(std::shared_ptr<DictionaryShelf> shelf, std::shared_ptr<OpenCcConverters> converters,
                WordListLoader wordList = InstalledWordList);

    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    // Takes a text of a direction it covers that holds a word and is not longer than a
    // gloss is of use for, when its dictionary (and for Chinese its word list) is there.
    EngineOffer offer(const QString& text, const QString& sourceCode, const QString& targetCode) override;
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) override;
    QString id() const override { return QString::fromLatin1(kGlossEngineId); }
    QString displayName() const override { return QStringLiteral("word-by-word gloss"); }
    bool isQuick() const override { return true; }

    // The gloss in parts. Throws EngineError.
    Gloss gloss(const QString& text, const QString& sourceCode, const QString& targetCode);

private:
    const WordFrequencies* wordList();
    const DictionaryFile* dictionaryFor(const QString& sourceCode, const QString& targetCode) const;
    Gloss glossChinese(const QString& text, const DictionaryFile& cedict, const WordFrequencies& words,
                       const QString& sourceCode);
    QString simplifiedForCutting(const QString& text, const QString& sourceCode);
    void convertMeanings(Gloss& gloss);

    std::shared_ptr<DictionaryShelf> m_shelf;
    std::shared_ptr<OpenCcConverters> m_converters;
    WordListLoader m_loader;
    std::once_flag m_loaded;
    std::unique_ptr<WordFrequencies> m_wordList;
};
