#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// The offline dictionaries as the program ships them: each source (CC-CEDICT, ECDICT, a
// FreeDict database) converted at build time into one read-only index file, opened with
// mmap at first use. This library knows the files; what an entry means to a reader (the
// first line, the reading, the senses) is the dictionary engine's business.

// The source a file was converted from; it says what the fields of its records hold.
enum class DictionarySource
{
    // fields: traditional, simplified, pinyin with tone numbers as the source writes
    // them ("ni3 hao3", "nu:3", "ma5"), senses (one per line), classifiers (one per line,
    // "個|个[ge4]"), variants (one per line, as the source writes them).
    CcCedict,
    // fields: word, phonetic (no brackets), definition (English), translation (Chinese
    // senses by part of speech, one per line: "n. 苹果, 家伙"), pos, exchange
    // ("0:go/1:p", "s:apples"), tag ("zk gk cet4"), collins, oxford, bnc, frq. The
    // source's two characters "\n" inside a field are already real line breaks.
    Ecdict,
    // fields: headword as the database writes it, the whole entry's text as stored in
    // the .dict.dz (read at lookup time).
    FreeDict,
};

struct DictionaryRecord
{
    QStringList fields;
};

// A file or a part of it that cannot be read as it should (missing, truncated, corrupt).
// The message is an English sentence naming the file, like the service's other reasons.
class DictionaryError final : public std::runtime_error
{
public:
    explicit DictionaryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The key a headword and a looked-up text are filed under: Unicode NFKC (full-width
// letters become half-width), case folded, runs of blanks as one space, no blanks at
// either end. The converter and every lookup use this one function.
QString DictionaryKey(const QString& text);

// One converted dictionary, read-only. Safe to use from several threads at once.
class DictionaryFile
{
public:
    virtual ~DictionaryFile() = default;

    // Opens and checks the file's header (not every record): throws DictionaryError.
    static std::unique_ptr<DictionaryFile> open(const QString& path);

    virtual DictionarySource source() const = 0;
    // The direction, as catalogue codes: "zh-CN" -> "en" for CC-CEDICT (its entries
    // hold both scripts), "en" -> "zh-CN" for ECDICT, "de" -> "en" for freedict-deu-eng.
    virtual QString sourceLanguage() const = 0;
    virtual QString targetLanguage() const = 0;
    // A short name for messages and --directions: "CC-CEDICT", "ECDICT", "FreeDict deu-eng".
    virtual QString name() const = 0;

    // The records filed under DictionaryKey(text), in the source's order, at most
    // maxRecords of them when it is not negative (a FreeDict record's text is inflated
    // from its .dict.dz: reading only what is shown keeps a word with dozens of entries
    // fast); empty when there is none. Throws DictionaryError when the file (or a
    // FreeDict .dict.dz) turns out broken.
    virtual QList<DictionaryRecord> lookup(const QString& text, qsizetype maxRecords = -1) const = 0;
    // Whether anything is filed under DictionaryKey(text); cheaper than lookup.
    virtual bool contains(const QString& text) const = 0;
};

// The folder of the converted dictionaries: next to the program once installed
// (<prefix>/share/tramlex/dictionaries beside <prefix>/bin), else the build tree's, else
// the folder named by the environment variable TRAMLEX_DICTIONARY_DIR when it is set
// (which goes first).
QString DictionaryFolder();

// The paths of every converted dictionary in a folder.
QStringList DictionaryFilesIn(const QString& folder);
