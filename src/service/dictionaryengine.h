#pragma once

#include "dictionary/dictionary.h"
#include "service/dictionaryentry.h"
#include "service/dictionaryformats.h"
#include "service/engines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class OpenCcConverters;

using DictionaryList = std::vector<std::shared_ptr<const DictionaryFile>>;
// Opens the dictionaries; called once, on their first use. A file that cannot be opened
// is left out (with a warning) rather than thrown for.
using DictionaryLoader = std::function<DictionaryList()>;

// The dictionaries of the service, opened on first use (never at start-up) and shared
// by the dictionary engine and the detector. Safe to use from several threads.
class DictionaryShelf final
{
public:
    explicit DictionaryShelf(DictionaryLoader loader);
    DictionaryShelf(const DictionaryShelf&) = delete;
    DictionaryShelf& operator=(const DictionaryShelf&) = delete;

    // Every dictionary, CC-CEDICT and ECDICT before FreeDict's.
    const DictionaryList& files() const;
    // The dictionaries that serve a direction of catalogue codes, in that order.
    std::vector<const DictionaryFile*> filesFor(const QString& sourceCode, const QString& targetCode) const;
    // The source languages of the dictionaries that hold the text as a headword, each
    // once: catalogue codes, Chinese of either script as "zh". Throws EngineError.
    QStringList languagesHolding(const QString& text) const;

private:
    DictionaryLoader m_loader;
    mutable std::once_flag m_loaded;
    mutable DictionaryList m_files;
};

// What a dictionary is asked for: the text without blanks at either end and without
// one final full stop, exclamation or question mark (Latin or full width). Empty when
// the text cannot be one headword (empty, several lines, too long).
QString DictionaryLookupText(const QString& text);

// Looks up a text that is one headword of a dictionary of the direction; other texts
// are left to the engines after it. Every direction of the dictionaries is covered,
// Chinese on either side in all three codes (zh, zh-CN, zh-TW): a Traditional target
// gets ECDICT's Simplified senses converted.
class DictionaryEngine final : public TranslationEngine
{
public:
    DictionaryEngine(std::shared_ptr<DictionaryShelf> shelf, std::shared_ptr<OpenCcConverters> converters);

    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    // Takes a text a dictionary holds, with its entry: the text is looked up once. Throws
    // EngineError when a dictionary turns out broken.
    EngineOffer offer(const QString& text, const QString& sourceCode, const QString& targetCode) override;
    QString id() const override { return QStringLiteral("dictionary"); }
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) override;
    QStringList directions() const override;
    bool wordsAndPhrasesOnly() const override { return true; }
    bool isQuick() const override { return true; }

private:
    // The entry of the first dictionary that holds the text; nothing when none does.
    std::optional<DictionaryEntry> entry(const QString& text, const QString& sourceCode, const QString& targetCode);

    std::shared_ptr<DictionaryShelf> m_shelf;
    std::shared_ptr<OpenCcConverters> m_converters;
};

// A detector's answer for a text it is unsure of settled by the dictionaries: a text
// that the dictionaries of exactly one language hold as a headword is of that language
// (Chinese: zh-CN or zh-TW by its script).
class DictionaryAssistedDetector final : public LanguageDetector
{
public:
    DictionaryAssistedDetector(std::unique_ptr<LanguageDetector> inner, std::shared_ptr<DictionaryShelf> shelf,
                               std::shared_ptr<OpenCcConverters> converters);
    Detection detect(const QString& text) override;

private:
    std::unique_ptr<LanguageDetector> m_inner;
    std::shared_ptr<DictionaryShelf> m_shelf;
    std::shared_ptr<OpenCcConverters> m_converters;
};

// The dictionaries installed with the program (installeddictionaries.cpp).
DictionaryList InstalledDictionaries();
