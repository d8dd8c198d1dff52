/*
 * Checks the SQLite translation history: searching, pruning, migration, recovery from a damaged
 * file, the exports, the recorder that writes on a worker thread, and the settings that steer it.
 * The database tests each start in a fresh temporary folder, open a store or recorder on a file
 * there and judge it by what it returns. Where the store cannot tell, such as the schema version
 * or the journal mode, they look through an SQLite connection of their own. The store answers
 * directly, while the recorder's results arrive through the event loop and have to be waited for.
 * Exports and migrations are measured against fixture files.
 */
#include "history/historystore.h"
#include "settings/historysettings.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The build defines the macro as a string literal holding the fixtures' folder.
const QString kFixtures = QStringLiteral(TRAMLEX_HISTORY_FIXTURES);

// 2024-03-01 08:00:00 UTC, and a minute later for each step.
QDateTime At(int minute)
{
    // Given in UTC so that the entries do not depend on the machine's zone: At(2) is 08:02 UTC
    // everywhere.
    return QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC).addSecs(60 * minute);
}

// Leaves the id, star, reading and count at their defaults; the id an entry gets is what record()
// returns. The direction is English to Simplified Chinese unless a test changes it.
HistoryEntry Entry(int minute, const QString& source, const QString& result,
                   const QString& engine = QStringLiteral("apertium"))
{
    HistoryEntry entry;
    entry.time = At(minute);
    entry.sourceCode = QStringLiteral("en");
    entry.targetCode = QStringLiteral("zh-CN");
    entry.sourceText = source;
    entry.result = result;
    entry.engine = engine;
    return entry;
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// matches.
QStringList Sources(const QList<HistoryEntry>& entries)
{
    QStringList sources;
    for (const HistoryEntry& entry : entries)
        sources.append(entry.sourceText);
    return sources;
}

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// expected bytes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's schema version, read with a connection of the test's own.
int UserVersion(const QString& path)
{
    // Stays -1 when the file cannot be opened or asked, a value none of the tests expects.
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; the block
    // above ends their lives first.
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return version;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // history another one wrote. Replacing the pointer deletes the previous folder with its
    // contents.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void search_data();
    void search();
    void removeAndClear();
    void limit();
    void lowerLimitKeepsACopy();
    void fileAndFolderOwnerOnly();
    void migrationFromFirstVersion();
    void migrationFromSecondVersion();
    void sameTranslationAgain();
    void damagedFile_data();
    void damagedFile();
    void exports();
    void csvNeutralised_data();
    void csvNeutralised();
    void recorderDoesNotWait();
    void recorderSwitchedOff();
    void settings_data();
    void settings();

private:
    // Only puts the path together; nothing exists there until a test or a store creates it.
    QString path(const QString& name = QStringLiteral("history.sqlite")) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// The rows all search the ten entries that search() records. The expected lists name source texts
// even where the match lies in the result or the reading.
void TestHistoryStore::search_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("found"); // newest first

    const QString weather = QStringLiteral("The weather is nice today");
    const QString report = QStringLiteral("Weather report");
    const QString chinese = QStringLiteral("我喜欢学习中文");
    QTest::newRow("Chinese word inside a sentence") << QStringLiteral("学习中文") << QStringList{chinese};
    // Neither source holds these characters: the matches are in the results 天气预报 and 今天天气很好.
    QTest::newRow("two Chinese characters") << QStringLiteral("天气") << QStringList{report, weather};
    QTest::newRow("English word, any case") << QStringLiteral("WEATHER") << QStringList{report, weather};
    QTest::newRow("in the result") << QStringLiteral("studying") << QStringList{chinese};
    // The words may match in different fields. The first entry has "weather" in its source and 今天
    // in its result; "Weather report" has only the first word and drops out.
    QTest::newRow("mixed: every word counts") << QStringLiteral("weather 今天") << QStringList{weather};
    QTest::newRow("mixed, short English") << QStringLiteral("喜欢 I") << QStringList{chinese};
    QTest::newRow("the reading") << QStringLiteral("nǐ") << QStringList{QStringLiteral("你好")};
    // The stored reading is "nǐ hǎo", so the tone marks and the blank both have to be ignored.
    QTest::newRow("the reading without tones") << QStringLiteral("nihao") << QStringList{QStringLiteral("你好")};
    QTest::newRow("without tones, in capitals") << QStringLiteral("NiHao") << QStringList{QStringLiteral("你好")};
    QTest::newRow("without tones, short") << QStringLiteral("ha") << QStringList{QStringLiteral("你好")};
    // Passed on as an SQL LIKE wildcard, this would match all the entries instead of one.
    QTest::newRow("percent sign is literal") << QStringLiteral("%") << QStringList{QStringLiteral("100% sure")};
    QTest::newRow("percent after a digit") << QStringLiteral("0%") << QStringList{QStringLiteral("100% sure")};
    QTest::newRow("underscore is literal") << QStringLiteral("_") << QStringList{QStringLiteral("snake_case names")};
    // As a wildcard the underscore would stand for any one character, and "E_" would also find the
    // "ea" in "weather".
    QTest::newRow("underscore after a letter, any case")
        << QStringLiteral("E_") << QStringList{QStringLiteral("snake_case names")};
    QTest::newRow("underscore in a long word")
        << QStringLiteral("e_c") << QStringList{QStringLiteral("snake_case names")};
    QTest::newRow("quote in a long word")
        << QStringLiteral("\"quoted\"") << QStringList{QStringLiteral("a \"quoted\" word")};
    QTest::newRow("nothing") << QStringLiteral("zebra") << QStringList{};
    // Characters, not UTF-16 units, and letter case beyond ASCII.
    QTest::newRow("accented, any case") << u"éa"_s << QStringList{u"CRÉATION"_s};
    // Two characters but three UTF-16 units, as the emoji is a surrogate pair; counting units
    // would take this for a longer word.
    QTest::newRow("emoji and a letter") << u"😀a"_s << QStringList{u"smile 😀a"_s};
    QTest::newRow("two characters beyond the first plane") << u"𠀀𠀁"_s << QStringList{u"𠀀𠀁"_s};
    // Blanks alone hold no word to look for, so the whole history comes back, newest first.
    QTest::newRow("empty: the latest") << QStringLiteral("  ")
                                       << QStringList{u"𠀀𠀁"_s,
                                                      u"smile 😀a"_s,
                                                      u"CRÉATION"_s,
                                                      QStringLiteral("a \"quoted\" word"),
                                                      report,
                                                      QStringLiteral("snake_case names"),
                                                      QStringLiteral("100% sure"),
                                                      QStringLiteral("你好"),
                                                      chinese,
                                                      weather};
}

void TestHistoryStore::search()
{
    QFETCH(QString, words);
    QFETCH(QStringList, found);

    HistoryStore store(path());
    QVERIFY2(store.isOpen(), qPrintable(store.notice()));
    HistoryEntry dictionary =
        Entry(2, QStringLiteral("你好"), QStringLiteral("hello; hi"), QStringLiteral("dictionary"));
    // The rows that search with or without tone marks find the entry by this field alone.
    dictionary.reading = QStringLiteral("nǐ hǎo");
    HistoryEntry chinese = Entry(1, QStringLiteral("我喜欢学习中文"), QStringLiteral("I like studying Chinese"));
    chinese.sourceCode = QStringLiteral("zh-CN");
    chinese.targetCode = QStringLiteral("en");
    const QList<HistoryEntry> entries = {
        Entry(0, QStringLiteral("The weather is nice today"), QStringLiteral("今天天气很好")),
        chinese,
        dictionary,
        Entry(3, QStringLiteral("100% sure"), QStringLiteral("百分之百确定")),
        Entry(4, QStringLiteral("snake_case names"), QStringLiteral("蛇形命名")),
        Entry(5, QStringLiteral("Weather report"), QStringLiteral("天气预报")),
        Entry(6, QStringLiteral("a \"quoted\" word"), QStringLiteral("一个带引号的词")),
        Entry(7, u"CRÉATION"_s, u"创作"_s),
        Entry(8, u"smile 😀a"_s, u"微笑"_s),
        Entry(9, u"𠀀𠀁"_s, u"古字"_s),
    };
    for (const HistoryEntry& entry : entries)
        QVERIFY(store.record(entry) > 0);

    // The cap of 100 is well above the ten entries, so a missing one was not found rather than cut
    // off.
    QCOMPARE(Sources(store.search(words, 100)), found);
}

void TestHistoryStore::removeAndClear()
{
    HistoryStore store(path());
    const qint64 first = store.record(Entry(0, QStringLiteral("apple pie"), QStringLiteral("苹果派")));
    const qint64 second = store.record(Entry(1, QStringLiteral("apple juice"), QStringLiteral("苹果汁")));
    const qint64 third = store.record(Entry(2, QStringLiteral("apple tree"), QStringLiteral("苹果树")));
    QVERIFY(first > 0 && second > first && third > second);

    // Removed entries leave the full-text index as well.
    QVERIFY(store.remove(second));
    // The second removal finds no such entry and says so by returning false.
    QVERIFY(!store.remove(second));
    QCOMPARE(Sources(store.search(QStringLiteral("apple"), 10)),
             (QStringList{QStringLiteral("apple tree"), QStringLiteral("apple pie")}));
    // The other two entries still contain 苹果, so a hit here could only come from the removed one.
    QCOMPARE(Sources(store.search(QStringLiteral("苹果汁"), 10)), QStringList{});

    // Clearing the history keeps the word book.
    QVERIFY(store.setStarred(first, true));
    // A star on a removed id is refused and brings nothing back.
    QVERIFY(!store.setStarred(second, true));
    QVERIFY(store.clear());
    QCOMPARE(store.count(), 1);
    const QList<HistoryEntry> kept = store.latest(10);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().id, first);
    QVERIFY(kept.first().starred);
    // The time comes back from the file as the same moment it was recorded with.
    QCOMPARE(kept.first().time, At(0));
    QCOMPARE(Sources(store.search(QStringLiteral("苹果"), 10)), QStringList{QStringLiteral("apple pie")});

    // Unstarred, it is history like any other entry.
    QVERIFY(store.setStarred(first, false));
    QVERIFY(store.clear());
    QCOMPARE(store.count(), 0);
}

// With a limit of 3 and word 1 starred, recording word 3 drives out word 0, word 4 drives out word
// 2, and word 5 drives out word 3. That leaves 1, 4 and 5: the starred entry counts towards the
// limit but is passed over when the oldest are removed.
void TestHistoryStore::limit()
{
    HistoryStore store(path());
    store.setLimit(3);
    QList<qint64> ids;
    for (int i = 0; i < 6; ++i) {
        ids.append(store.record(Entry(i, QStringLiteral("word %1").arg(i), QStringLiteral("词 %1").arg(i))));
        if (i == 1)
            QVERIFY(store.setStarred(ids.last(), true));
    }
    // The oldest unstarred entries went; the starred one stays, older as it is.
    QCOMPARE(store.count(), 3);
    QCOMPARE(Sources(store.latest(10)),
             (QStringList{QStringLiteral("word 5"), QStringLiteral("word 4"), QStringLiteral("word 1")}));
    QCOMPARE(Sources(store.search(QStringLiteral("word"), 10)),
             (QStringList{QStringLiteral("word 5"), QStringLiteral("word 4"), QStringLiteral("word 1")}));

    // A lower limit applies at once; the word book is never cut, oldest first.
    QVERIFY(store.setStarred(ids[4], true));
    // Words 1 and 4 are both starred by now, so only word 5 can go. Two entries remain although
    // the limit is 1.
    store.setLimit(1);
    QCOMPARE(Sources(store.latest(10)), (QStringList{QStringLiteral("word 4"), QStringLiteral("word 1")}));
    // The word book runs oldest first, the opposite of latest().
    QCOMPARE(Sources(store.wordBook()), (QStringList{QStringLiteral("word 1"), QStringLiteral("word 4")}));

    // Paging through the latest.
    store.setLimit(10);
    store.record(Entry(10, QStringLiteral("word 10"), QStringLiteral("词 10")));
    // The second argument is how many to skip: the order is word 10, word 4, word 1, so skipping
    // one and taking one gives word 4.
    QCOMPARE(Sources(store.latest(1, 1)), QStringList{QStringLiteral("word 4")});
}

// A limit lowered far below the history (or a settings file whose limit went missing)
// removes the oldest entries only once a copy of the history as it was sits beside the
// file, and says where; no limit keeps everything; a few past the limit go quietly.
void TestHistoryStore::lowerLimitKeepsACopy()
{
    // Derived from the constant so that the later cut to 10 stays far beyond what may go quietly,
    // while the cut by five stays within it.
    const int entries = int(HistoryStore::kQuietPrune) * 3;
    HistoryStore store(path());
    // Zero means no limit, so none of the records below removes an earlier one.
    store.setLimit(0);
    for (int i = 0; i < entries; ++i)
        QVERIFY(store.record(Entry(i, QStringLiteral("word %1").arg(i), QStringLiteral("词"))) > 0);
    QCOMPARE(store.count(), entries);
    QCOMPARE(store.takeNotice(), QString());

    store.setLimit(entries - 5);
    QCOMPARE(store.count(), entries - 5);
    QCOMPARE(store.takeNotice(), QString()); // a few: quietly, no copy
    QVERIFY(QDir(path()).entryList(QDir::Files).filter(QStringLiteral("before-limit")).isEmpty());

    store.setLimit(10);
    QCOMPARE(store.count(), 10);
    const QStringList copies =
        QDir(QFileInfo(path()).path()).entryList({QFileInfo(path()).fileName() + QStringLiteral(".before-limit-*")});
    // Counted before the copy is opened below, as opening it can put SQLite's side files next to
    // it under names that match the same pattern.
    QCOMPARE(copies.size(), 1);
    const QString copy = QFileInfo(path()).path() + u'/' + copies.first();
    const QString notice = store.takeNotice();
    QVERIFY2(notice.contains(QDir::toNativeSeparators(copy)), qPrintable(notice));
    // Qt's permission flags hold four groups: owner, current user, group and others. The mask
    // 0x7077 leaves out the current user's, so that what remains is read and write for the owner
    // and nothing for group or others.
    QCOMPARE(QFileInfo(copy).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The copy is a complete history file that opens like any other. It holds the entries as they
    // were before the cut to 10, that is, after the five oldest had gone.
    HistoryStore before(copy);
    QCOMPARE(before.count(), entries - 5);
    QCOMPARE(before.latest(1).first().sourceText, QStringLiteral("word %1").arg(entries - 1));

    // A file holding far more than the default limit (its own limit gone from the settings):
    // the next record keeps a copy before it removes any.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bulk"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery bulk(db);
        // The recursive query counts from 1 to the default limit plus 200 and inserts a row for
        // each number in one statement. Going past the store keeps its limit out of play, and the
        // distinct texts make each row an entry of its own.
        QVERIFY2(bulk.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                          " INSERT INTO entries(time, source_code, target_code, source_text, result,"
                                          " engine, reading, starred) SELECT i, 'en', 'zh', 'bulk ' || i, '词', '',"
                                          " '', 0 FROM n")
                               .arg(HistoryStore::kDefaultLimit + 200)),
                 qPrintable(bulk.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bulk"));
    // No setLimit() here, so the default limit applies. The file holds the 10 entries left over
    // and the bulk rows, and the next record brings it to 211 over the limit, enough to call for a
    // copy.
    HistoryStore reopened(path());
    QVERIFY(reopened.record(Entry(0, QStringLiteral("last"), QStringLiteral("词"))) > 0);
    QCOMPARE(reopened.count(), HistoryStore::kDefaultLimit);
    QVERIFY2(reopened.takeNotice().contains(QStringLiteral("before-limit")), "no copy said");
    QStringList copiesNow =
        QDir(QFileInfo(path()).path()).entryList({QFileInfo(path()).fileName() + QStringLiteral(".before-limit-*")});
    // The first copy was opened as a store above and is still open, so its write-ahead log and
    // shared memory file may match the pattern too. They are not copies.
    copiesNow.removeIf([](const QString& name) { return name.endsWith(u"-wal") || name.endsWith(u"-shm"); });
    QCOMPARE(copiesNow.size(), 2);
}

void TestHistoryStore::fileAndFolderOwnerOnly()
{
    // Neither folder exists yet; the store has to create them, and the permissions it gives the
    // inner one are checked as well.
    const QString file = path(QStringLiteral("data/tramlex/history.sqlite"));
    {
        HistoryStore store(file);
        QVERIFY(store.isOpen());
        QVERIFY(store.record(Entry(0, QStringLiteral("hello"), QStringLiteral("你好"))) > 0);
        QCOMPARE(QFileInfo(file).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        // Recent writes sit in this log before they reach the main file, so it holds the same
        // private text. It has to be looked at while the store is open, because SQLite deletes it
        // when the last connection closes.
        QCOMPARE(QFileInfo(file + QStringLiteral("-wal")).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(path(QStringLiteral("data/tramlex"))).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // WAL mode is stored in the database file itself, so a second connection can see that the
        // store has set it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("journal"));
    QCOMPARE(UserVersion(file), 3);
    // Reopened, the entries are there.
    HistoryStore again(file);
    QCOMPARE(Sources(again.latest(10)), QStringList{QStringLiteral("hello")});
    QVERIFY(again.notice().isEmpty());
}

void TestHistoryStore::migrationFromFirstVersion()
{
    const QString file = path();
    // Works on a copy, as the migration rewrites the file and the fixture has to stay at its old
    // version.
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/history-v1.sqlite"), file));
    // Makes sure the fixture really is of the first version; otherwise the test would pass without
    // migrating anything.
    QCOMPARE(UserVersion(file), 1);

    HistoryStore store(file);
    QVERIFY2(store.isOpen(), qPrintable(store.notice()));
    QVERIFY(store.notice().isEmpty());
    QCOMPARE(UserVersion(file), 3);

    const QList<HistoryEntry> entries = store.latest(10);
    QCOMPARE(entries.size(), 3);
    // The whole entry is compared, so the fields not set here, such as the star and the count,
    // must come out of the migration at their defaults.
    HistoryEntry expected;
    expected.id = 5;
    expected.time = At(2);
    expected.sourceCode = QStringLiteral("zh-CN");
    expected.targetCode = QStringLiteral("zh-TW");
    expected.sourceText = QStringLiteral("图书馆");
    expected.result = QStringLiteral("圖書館");
    expected.engine = QStringLiteral("opencc");
    QCOMPARE(entries.first(), expected);
    QCOMPARE(entries.last().id, 1);
    QCOMPARE(entries.last().engine, QStringLiteral("apertium"));

    // The old entries are in the new index.
    QCOMPARE(Sources(store.search(QStringLiteral("图书馆"), 10)),
             (QStringList{QStringLiteral("图书馆"), QStringLiteral("我们明天去图书馆学习"),
                          QStringLiteral("The library opens at nine")}));
    QCOMPARE(Sources(store.search(QStringLiteral("library"), 10)),
             (QStringList{QStringLiteral("我们明天去图书馆学习"), QStringLiteral("The library opens at nine")}));
    QCOMPARE(Sources(store.search(QStringLiteral("明天"), 10)), QStringList{QStringLiteral("我们明天去图书馆学习")});

    // New entries take ids after the old ones, and can be starred.
    const qint64 id = store.record(Entry(3, QStringLiteral("library card"), QStringLiteral("借书证")));
    // The highest id in the old file is 5, though it has only three entries: ids are carried over,
    // gaps included, and counting goes on from there.
    QCOMPARE(id, 6);
    QVERIFY(store.setStarred(2, true));
    QCOMPARE(Sources(store.wordBook()), QStringList{QStringLiteral("我们明天去图书馆学习")});
}

// A file of the second version: its entries, stars and readings kept, each made once, and
// found by their readings without tones.
void TestHistoryStore::migrationFromSecondVersion()
{
    const QString file = path();
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/history-v2.sqlite"), file));
    // QFile::copy() takes the fixture's permissions along, and a read-only copy could not be
    // migrated.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(UserVersion(file), 2);

    HistoryStore store(file);
    QVERIFY2(store.isOpen(), qPrintable(store.notice()));
    QCOMPARE(UserVersion(file), 3);
    const QList<HistoryEntry> entries = store.latest(10);
    QCOMPARE(Sources(entries), (QStringList{QStringLiteral("女儿"), QStringLiteral("图书馆"),
                                            QStringLiteral("The library opens at nine")}));
    QCOMPARE(entries.at(1).reading, QStringLiteral("tú shū guǎn"));
    QVERIFY(entries.at(1).starred);
    for (const HistoryEntry& entry : entries)
        QCOMPARE(entry.times, 1);
    QCOMPARE(Sources(store.search(QStringLiteral("tushuguan"), 10)), QStringList{QStringLiteral("图书馆")});
    // 女儿 is nǚ ér in pinyin, so dropping the marks has to turn ü into a plain u as well as remove
    // the tones.
    QCOMPARE(Sources(store.search(QStringLiteral("nuer"), 10)), QStringList{QStringLiteral("女儿")});
    QCOMPARE(Sources(store.search(QStringLiteral("图书馆"), 10)),
             (QStringList{QStringLiteral("图书馆"), QStringLiteral("The library opens at nine")}));

    // The same translation again is the one entry, newest, made twice, still starred.
    HistoryEntry again = entries.at(1);
    // The copy keeps the text, result and direction and changes only the time, which makes it the
    // same translation made later.
    again.time = At(10);
    QVERIFY(store.record(again) > 0);
    const QList<HistoryEntry> after = store.latest(10);
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.first().sourceText, QStringLiteral("图书馆"));
    QCOMPARE(after.first().times, 2);
    QVERIFY(after.first().starred);
    // One hit shows that the repeated entry is not listed twice in the index.
    QCOMPARE(Sources(store.search(QStringLiteral("tushuguan"), 10)), QStringList{QStringLiteral("图书馆")});
}

// A translation made again is one entry at its last time, with how many times it was made;
// another result or direction for the same text is an entry of its own.
void TestHistoryStore::sameTranslationAgain()
{
    // Three entries share the source "apple": the first with 苹果, one with another result, one with
    // another target. The two repeats of the first raise its count from 1 to 3 and move it to
    // minute 4. Were they stored as new entries, the limit of 3 would push older ones out.
    HistoryStore store(path());
    store.setLimit(3);
    QVERIFY(store.record(Entry(0, QStringLiteral("apple"), QStringLiteral("苹果"))) > 0);
    HistoryEntry other = Entry(1, QStringLiteral("apple"), QStringLiteral("苹果公司"));
    QVERIFY(store.record(other) > 0);
    HistoryEntry reverse = Entry(2, QStringLiteral("apple"), QStringLiteral("苹果"));
    reverse.targetCode = QStringLiteral("ja");
    QVERIFY(store.record(reverse) > 0);
    for (int minute : {3, 4}) {
        QVERIFY(store.record(Entry(minute, QStringLiteral("apple"), QStringLiteral("苹果"))) > 0);
        // At the limit, nothing else goes for the entry made again.
        QCOMPARE(store.count(), 3);
    }
    const QList<HistoryEntry> entries = store.latest(10);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.first().result, QStringLiteral("苹果"));
    QCOMPARE(entries.first().targetCode, QStringLiteral("zh-CN"));
    QCOMPARE(entries.first().times, 3);
    QCOMPARE(entries.first().time, At(4));
    QCOMPARE(entries.at(1).times, 1);
    // 苹果公司 contains 苹果 too, so all three entries match, each of them once.
    QCOMPARE(Sources(store.search(QStringLiteral("苹果"), 10)).size(), 3);
}

void TestHistoryStore::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Left uninitialised because fillRange() overwrites it whole: 8192 bytes are 2048 numbers of
    // four bytes. The fixed seed makes the same bytes on each run, so a failure can be repeated.
    // The torn header takes the 16 magic bytes and 84 of these, which makes 100, the size of
    // SQLite's file header.
    QByteArray random(8192, Qt::Uninitialized);
    QRandomGenerator generator(20240301);
    generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random;
    // SQLite's magic words, then nothing that makes sense.
    QTest::newRow("a torn header") << QByteArray("SQLite format 3\0", 16) + random.left(84);
    QTest::newRow("a text file") << QByteArray("history\n");
}

void TestHistoryStore::damagedFile()
{
    QFETCH(QByteArray, bytes);

    const QString file = path();
    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
    }
    HistoryStore store(file);
    // A damaged file does not stop the history: the store moves it aside and opens a new one in
    // its place.
    QVERIFY2(store.isOpen(), qPrintable(store.notice()));

    // The old file is kept as it was, beside the new one.
    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // Eight digits and six, as in history.sqlite.damaged-20240301-080000.
    QVERIFY2(QRegularExpression(QStringLiteral("^history\\.sqlite\\.damaged-\\d{8}-\\d{6}$"))
                 .match(aside.first())
                 .hasMatch(),
             qPrintable(aside.first()));
    // Byte for byte the same, so the attempt to open it wrote nothing into it.
    QCOMPARE(ReadAll(m_dir->filePath(aside.first())), bytes);
    QVERIFY(store.notice().contains(aside.first()));

    QVERIFY(store.record(Entry(0, QStringLiteral("a fresh start"), QStringLiteral("重新开始"))) > 0);
    QCOMPARE(Sources(store.search(QStringLiteral("重新开始"), 10)), QStringList{QStringLiteral("a fresh start")});
    QCOMPARE(UserVersion(file), 3);
}

// The entries are chosen for characters the two formats treat specially: line breaks, tabs,
// quotes, commas, a leading "#", which Anki reads as a comment line, and the leading "=" and "-"
// that a spreadsheet takes for a formula.
void TestHistoryStore::exports()
{
    HistoryEntry dictionary =
        Entry(0, QStringLiteral("你好"), QStringLiteral("hello; hi"), QStringLiteral("dictionary"));
    dictionary.sourceCode = QStringLiteral("zh-CN");
    dictionary.targetCode = QStringLiteral("en");
    dictionary.reading = QStringLiteral("nǐ hǎo");
    dictionary.times = 3;
    HistoryEntry starred = Entry(4, QStringLiteral("a, b"), QStringLiteral("-5 degrees"));
    starred.starred = true;
    const QList<HistoryEntry> entries = {
        dictionary,
        Entry(1, QStringLiteral("line one\nline two"), QStringLiteral("第一行\n第二行")),
        Entry(2, QStringLiteral("tab\there"), QStringLiteral("say \"hi\""), QStringLiteral("api.example.org")),
        Entry(3, QStringLiteral("#hashtag"), QStringLiteral("=1+1"), QStringLiteral("Example Online")),
        starred,
    };
    QCOMPARE(AnkiExport(entries), ReadAll(kFixtures + QStringLiteral("/anki-export.txt")));
    // Times in local time with their offset (a zone eight hours east of UTC, without DST).
    const QByteArray zone = qgetenv("TZ");
    // POSIX counts the offset westwards, so -8 means eight hours ahead of UTC: At(0), 08:00 UTC,
    // is 16:00 in the export.
    qputenv("TZ", "XST-8");
    // Runs on leaving the function, also when a failed comparison returns early, so the changed
    // zone does not reach later tests. A variable that was not set before is unset again rather
    // than left empty.
    const auto restoreZone = qScopeGuard([&zone] { zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone); });
    QCOMPARE(CsvExport(entries), ReadAll(kFixtures + QStringLiteral("/csv-export.csv")));
    // An empty list still gets the two header lines that tell Anki how to read the file.
    QCOMPARE(AnkiExport({}), QByteArray("#separator:tab\n#html:false\n"));
}

// What a spreadsheet would run, or what would hide or turn text, is written as text.
void TestHistoryStore::csvNeutralised_data()
{
    // The second column is the field as it stands in the CSV, with the quotes a line break calls
    // for. A leading apostrophe makes a spreadsheet take the cell as text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("formula") << u"=1+1"_s << u"'=1+1"_s;
    QTest::newRow("after a blank") << u" =1+1"_s << u"' =1+1"_s;
    // The apostrophe goes inside the quotes and ahead of the line break, so it is the first
    // character of the cell.
    QTest::newRow("after a line break") << u"\n=1+1"_s << u"\"'\n=1+1\""_s;
    QTest::newRow("full-width sign") << u"＝1+1"_s << u"'＝1+1"_s;
    QTest::newRow("at sign") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("minus") << u"-5 degrees"_s << u"'-5 degrees"_s;
    // The escape character and the NUL are each replaced by U+FFFD; the harmless "[31m" after the
    // escape stays.
    QTest::newRow("escape and NUL") << u"a\x1b[31mb\0c"_s << u"a\uFFFD[31mb\uFFFDc"_s;
    QTest::newRow("direction turned") << u"abc\u202Edef"_s << u"abc\uFFFDdef"_s;
    QTest::newRow("plain, with a blank") << u" hello"_s << u" hello"_s;
    // Only a sign at the start, or after leading white space, calls for the apostrophe.
    QTest::newRow("sign inside") << u"a = b"_s << u"a = b"_s;
}

void TestHistoryStore::csvNeutralised()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    const QString csv = QString::fromUtf8(CsvExport({Entry(0, text, u"x"_s)}));
    const QStringList lines = csv.split(u"\r\n"_s);
    QVERIFY2(lines.size() >= 2, qPrintable(csv));
    // Takes all that follows the header line, since a field may contain a line break of its own.
    const QString row = csv.mid(csv.indexOf(u"\r\n"_s) + 2);
    // The commas on both sides pin down the whole field, so an extra character before or after the
    // expected text fails the test.
    QVERIFY2(row.contains(u',' + field + u','), qPrintable(row));
}

void TestHistoryStore::recorderDoesNotWait()
{
    const QString file = path();
    {
        // Creates the file and its tables first, so the connection below locks a finished
        // database.
        HistoryStore create(file);
    }

    // Another connection holds the write lock: the recorder's write has to wait for it,
    // on the worker, while record() returns at once.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
    db.setDatabaseName(file);
    QVERIFY(db.open());
    {
        HistoryRecorder recorder(file);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        QSignalSpy notices(&recorder, &HistoryRecorder::noticeRaised);
        QSqlQuery lock(db);
        // The lock is released by this same thread, after both calls to record(). If record()
        // waited for its write, the COMMIT would not be reached while it waited.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        recorder.record(Entry(0, QStringLiteral("first"), QStringLiteral("第一")));
        recorder.record(Entry(1, QStringLiteral("second"), QStringLiteral("第二")));
        QVERIFY(lock.exec(QStringLiteral("COMMIT")));

        // Runs the event loop while it waits, which lets signals from the worker be delivered
        // here.
        QTRY_COMPARE(recorded.size(), 2);
        // The signal's first argument is the new entry's id; growing ids show that the records
        // were written in the order given.
        QVERIFY(recorded.at(1).at(0).toLongLong() > recorded.at(0).at(0).toLongLong());
        QSqlQuery count(db);
        QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM entries")) && count.next());
        QCOMPARE(count.value(0).toInt(), 2);

        // The window's queries: answered on this thread, not at all once the asker is gone.
        QStringList answer;
        QObject asker;
        recorder.withStore(
            [](HistoryStore& store) { return QVariant(Sources(store.search(QStringLiteral("第一"), 10))); }, &asker,
            [&](QVariant value) { answer = value.toStringList(); });
        bool calledAfterDeath = false;
        auto gone = std::make_unique<QObject>();
        // No event loop runs between this request and the reset below, so an answer queued for
        // this thread cannot arrive while the object still lives.
        recorder.withStore([](HistoryStore& store) { return QVariant(store.count()); }, gone.get(),
                           [&](QVariant) { calledAfterDeath = true; });
        gone.reset();
        QTRY_COMPARE(answer, QStringList{QStringLiteral("first")});
        // Answers come in the order asked: the one after has been given too, had it been.
        bool later = false;
        recorder.withStore([](HistoryStore&) { return QVariant(); }, &asker, [&](QVariant) { later = true; });
        QTRY_VERIFY(later);
        QVERIFY(!calledAfterDeath);
        // Waiting for the lock is ordinary and must not be reported to the user as trouble.
        QCOMPARE(notices.size(), 0);

        // Whatever is still queued is written before the recorder goes.
        recorder.record(Entry(2, QStringLiteral("third"), QStringLiteral("第三")));
    }
    {
        QSqlQuery count(db);
        QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM entries")) && count.next());
        // The third record was not waited for, so it is here only because the recorder's
        // destructor finished the queue.
        QCOMPARE(count.value(0).toInt(), 3);
    }
    db.close();
    // Gives up the last handle on the connection, which Qt requires before it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
}

void TestHistoryStore::recorderSwitchedOff()
{
    const QString file = path();
    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database, not at all");
    }
    HistoryRecorder recorder(file);
    QSignalSpy notices(&recorder, &HistoryRecorder::noticeRaised);
    // The damaged file is noticed on opening, before anything has been recorded.
    QTRY_COMPARE(notices.size(), 1);
    QVERIFY(notices.first().first().toString().contains(QStringLiteral(".damaged-")));

    recorder.setEnabled(false);
    QVERIFY(!recorder.isEnabled());
    // An entry given while recording is off is dropped, not held back: switching on again does not
    // bring it in.
    recorder.record(Entry(0, QStringLiteral("kept quiet"), QStringLiteral("不记录")));
    recorder.setEnabled(true);
    recorder.record(Entry(1, QStringLiteral("recorded"), QStringLiteral("记录")));
    // Jobs run in order: the query sees both records done.
    QStringList sources;
    QObject context;
    recorder.withStore([](HistoryStore& store) { return QVariant(Sources(store.latest(10))); }, &context,
                       [&](QVariant value) { sources = value.toStringList(); });
    // Had the first entry only been put off, it would be listed here as well.
    QTRY_COMPARE(sources, QStringList{QStringLiteral("recorded")});
}

void TestHistoryStore::settings_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("limit");

    QTest::newRow("no section") << QString() << true << 10000;
    QTest::newRow("off, smaller") << QStringLiteral("[History]\nRecord=false\nLimit=500\n") << false << 500;
    QTest::newRow("any case, flag as number") << QStringLiteral("[history]\nrecord=FALSE\n") << false << 10000;
    // A dollar sign marks a hexadecimal number: $10 is 16.
    QTest::newRow("on again") << QStringLiteral("[History]\nRecord=1\nLimit=$10\n") << true << 16;
    // A limit that cannot be read removes nothing, rather than falling back to the default.
    QTest::newRow("nonsense") << QStringLiteral("[History]\nRecord=perhaps\nLimit=lots\n") << true << 0;
    // Reading only the digits before the comma would give a limit of 50 and cost the user nearly
    // the whole history; zero, which removes nothing, is used instead.
    QTest::newRow("thousands separator") << QStringLiteral("[History]\nLimit=50,000\n") << true << 0;
    QTest::newRow("zero") << QStringLiteral("[History]\nLimit=0\n") << true << 0;
    QTest::newRow("negative") << QStringLiteral("[History]\nLimit=-5\n") << true << 0;
    // A number above the range is lowered to the maximum and does not count as unreadable.
    QTest::newRow("too many: the most") << QStringLiteral("[History]\nLimit=99999999\n") << true
                                        << HistorySettings::kMaxLimit;
}

void TestHistoryStore::settings()
{
    QFETCH(QString, ini);
    QFETCH(bool, record);
    QFETCH(int, limit);

    const HistorySettings settings = ReadHistorySettings(IniFile(ini));
    QCOMPARE(settings.record, record);
    QCOMPARE(settings.limit, limit);
    // In these rows a limit of 0 goes with text that was not accepted, a written "0" included, and
    // that text is kept so it can be shown. With any other limit it is empty.
    QCOMPARE(settings.unreadableLimit.isEmpty(), limit != 0); // said to the user
}

// No window is needed, but the recorder's signals need an application object and its event loop.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
