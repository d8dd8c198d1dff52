#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <functional>
#include <memory>

// One translation as the history keeps it.
struct HistoryEntry
{
    qint64 id = 0;
    QDateTime time;                 // when it was translated (stored as UTC, to the millisecond)
    QString sourceCode, targetCode; // catalogue codes ("en", "zh-CN", …)
    QString sourceText, result;
    QString engine;       // who answered: "dictionary", "opencc", "apertium", an online engine's name, or the
                          // third-party service's host
    QString reading;      // a dictionary entry's reading (pinyin), else empty
    bool starred = false; // in the word book
    int times = 1;        // how many times it was translated; time is the last

    bool operator==(const HistoryEntry&) const = default;
};

// The translation history and the word book in one SQLite file (through Qt SQL). One
// database connection, used from the thread that made the store only.
//
// The file is created readable by its owner only, in a folder of its own made the same way;
// it keeps a write-ahead journal. A file that cannot be opened, or is not a database, is
// never deleted: it is renamed aside as "<file>.damaged-YYYYMMDD-HHMMSS" (with its journal
// files), a new history is started, and notice() says so.
//
// Starred entries form the word book: setLimit() never removes them, and clear() keeps them
// (it clears the history, not the word book; remove() or unstarring drops a word).
class HistoryStore
{
    Q_DECLARE_TR_FUNCTIONS(HistoryStore)
public:
    static constexpr int kDefaultLimit = 10000;
    // Up to this many entries past the limit go without a copy kept first.
    static constexpr qint64 kQuietPrune = 100;

    // $XDG_DATA_HOME/tramlex/history.sqlite
    static QString defaultPath();

    explicit HistoryStore(const QString& path);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    bool isOpen() const;
    // One sentence in the interface language when the file was moved aside or cannot be
    // used at all; else empty.
    QString notice() const;
    // A sentence in the interface language on what the store did on its own since it was
    // last asked (entries removed past the limit, and where they are kept); else empty.
    QString takeNotice();

    // The most entries kept (0: no limit); past it, the oldest unstarred entries go, at once
    // and at every record (never the entry just recorded). When that is more than a few at
    // once (the limit was lowered), the history as it was is first copied beside the file
    // ("<file>.before-limit-YYYYMMDD-HHMMSS"), and takeNotice() says so; should the copy
    // fail, nothing is removed.
    void setLimit(int maxEntries);
    int limit() const { return m_limit; }

    // Adds the entry (its id is ignored; a null time means now) and returns the new id, 0 on
    // failure. The same translation made before (the same texts and languages) is one entry:
    // the earlier one goes, its times and its star pass on to the new one, newest again.
    qint64 record(const HistoryEntry& entry);
    // Newest first: in the order they were recorded (a clock set back changes nothing).
    QList<HistoryEntry> latest(int count, int offset = 0) const;
    // The entries whose source text, result or reading hold every word of `words` (split at
    // white space) anywhere, letter case aside; newest first. Words of three characters or
    // more go through the full-text index (trigrams); shorter ones are looked for in every
    // entry, literally (a "%" or "_" is that character), in each way of writing their
    // letters in either case.
    QList<HistoryEntry> search(const QString& words, int count) const;
    bool remove(qint64 id);
    // Removes every history entry that is not in the word book.
    bool clear();
    bool setStarred(qint64 id, bool starred);
    // The starred entries, oldest first.
    QList<HistoryEntry> wordBook() const;
    int count() const;

private:
    // Removes the oldest unstarred entries past the limit (see setLimit()). False when a
    // copy was needed and could not be made.
    bool pruneToLimit();

    struct Private;
    std::unique_ptr<Private> d;
    int m_limit = kDefaultLimit;
};

// A reading's letters without tone marks, spaces or signs, in lower case: "tú shū guǎn" →
// "tushuguan", "nǚ" → "nu".
QString ReadingLetters(const QString& reading);

// Anki's plain-text import: UTF-8, header lines "#separator:tab" and "#html:false", then one
// note per line with two fields, front = the source text, back = the result. A dictionary
// entry's reading comes first on the back, on a line of its own ("nǐ hǎo\nhello"), as a
// dictionary shows the pronunciation before the meaning. A field holding a tab, a line
// break or a double quote, or starting with "#" (a comment line to Anki), is put in double
// quotes with its own quotes doubled, as Anki's text import reads it.
QByteArray AnkiExport(const QList<HistoryEntry>& entries);

// RFC 4180 CSV: a header row in the interface language, CRLF line ends, fields quoted where they need it. UTF-8 with a
// byte-order mark: spreadsheets otherwise take a CSV file for the system's legacy code page
// (GBK on Chinese Windows) and garble every Chinese character, and LibreOffice, Python's
// "utf-8-sig" and the like read the mark as what it is. Times are local with their offset
// ("yyyy-MM-dd HH:mm:ss +08:00"), then how many times the translation was made. A text field that starts with "=", "+",
// "-", "@", a tab or a carriage return gets a leading "'": results come from third-party
// services, and a spreadsheet would otherwise run such a field as a formula.
QByteArray CsvExport(const QList<HistoryEntry>& entries);

// Records translations from the window's thread without waiting: the store lives on a
// worker thread of its own, opened there when the recorder is made. Everything sent to the
// worker runs in the order it was sent; destroying the recorder writes what is still queued
// and closes the store.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    explicit HistoryRecorder(const QString& path, QObject* parent = nullptr);
    ~HistoryRecorder() override;

    // Queued; returns at once. A null time is the moment of the call. Dropped while the
    // recorder is switched off.
    void record(HistoryEntry entry);
    // The settings switch: off, record() keeps nothing (the queries still work).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    void setLimit(int maxEntries);

    // Runs fn(store) on the worker, then done(its value) on this recorder's thread, unless
    // context is gone by then. context must live on this recorder's thread (the window).
    void withStore(std::function<QVariant(HistoryStore&)> fn, QObject* context, std::function<void(QVariant)> done);

    // Both signals are emitted on this recorder's thread, from its event loop.
Q_SIGNALS:
    void recorded(qint64 id);
    // The store's notice, once, when it has one after opening (a connection made right
    // after the recorder is made does not miss it).
    void noticeRaised(QString sentence);

private:
    void post(std::function<void()> job);
    // On the store's thread: says what the store did on its own, if anything.
    void raiseNotice();

    QThread m_thread;
    std::unique_ptr<QObject> m_worker;     // lives on m_thread; jobs are posted to it
    std::unique_ptr<HistoryStore> m_store; // used on m_thread only
    bool m_enabled = true;
};
