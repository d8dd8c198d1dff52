#include "history/historystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

#include <atomic>
#include <optional>

namespace {

// The schema's versions, in PRAGMA user_version. 1: the entries alone. 2: the reading and
// the word book's star, and a full-text index of trigrams over the texts (substrings of
// three characters or more, in any script, without a word splitter for Chinese). 3: how many
// times a translation was made (one entry for each, at its last time), and the reading's
// letters without tone marks or spaces, in the index too ("tushuguan" finds 图书馆).
constexpr int kSchemaVersion = 3;

const char* const kCreateV1[] = {
    "CREATE TABLE entries("
    " id INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL," // milliseconds since 1970-01-01 UTC
    " source_code TEXT NOT NULL,"
    " target_code TEXT NOT NULL,"
    " source_text TEXT NOT NULL,"
    " result TEXT NOT NULL,"
    " engine TEXT NOT NULL)",
    "CREATE INDEX entries_time ON entries(time)",
};

const char* const kMigrateToV2[] = {
    "ALTER TABLE entries ADD COLUMN reading TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE entries ADD COLUMN starred INTEGER NOT NULL DEFAULT 0",
    // Entries are ordered by id, the order they were recorded in (a clock set back changes
    // nothing): the time index goes.
    "DROP INDEX IF EXISTS entries_time",
    "CREATE INDEX entries_starred ON entries(starred)",
    "CREATE VIRTUAL TABLE entries_fts USING fts5("
    " source_text, result, reading, content='entries', content_rowid='id', tokenize='trigram')",
    "INSERT INTO entries_fts(entries_fts) VALUES('rebuild')",
    "CREATE TRIGGER entries_insert AFTER INSERT ON entries BEGIN"
    " INSERT INTO entries_fts(rowid, source_text, result, reading)"
    " VALUES(new.id, new.source_text, new.result, new.reading);"
    " END",
    "CREATE TRIGGER entries_delete AFTER DELETE ON entries BEGIN"
    " INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading)"
    " VALUES('delete', old.id, old.source_text, old.result, old.reading);"
    " END",
    "CREATE TRIGGER entries_update AFTER UPDATE OF source_text, result, reading ON entries BEGIN"
    " INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading)"
    " VALUES('delete', old.id, old.source_text, old.result, old.reading);"
    " INSERT INTO entries_fts(rowid, source_text, result, reading)"
    " VALUES(new.id, new.source_text, new.result, new.reading);"
    " END",
};

const char* const kMigrateToV3Columns[] = {
    "ALTER TABLE entries ADD COLUMN times INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE entries ADD COLUMN reading_letters TEXT NOT NULL DEFAULT ''",
    // A translation made again is looked for by its source text.
    "CREATE INDEX entries_source ON entries(source_text)",
};

// After the letters of the readings kept are filled in: the index anew, over them too.
const char* const kMigrateToV3Index[] = {
    "DROP TRIGGER entries_insert",
    "DROP TRIGGER entries_delete",
    "DROP TRIGGER entries_update",
    "DROP TABLE entries_fts",
    "CREATE VIRTUAL TABLE entries_fts USING fts5("
    " source_text, result, reading, reading_letters, content='entries', content_rowid='id', tokenize='trigram')",
    "INSERT INTO entries_fts(entries_fts) VALUES('rebuild')",
    "CREATE TRIGGER entries_insert AFTER INSERT ON entries BEGIN"
    " INSERT INTO entries_fts(rowid, source_text, result, reading, reading_letters)"
    " VALUES(new.id, new.source_text, new.result, new.reading, new.reading_letters);"
    " END",
    "CREATE TRIGGER entries_delete AFTER DELETE ON entries BEGIN"
    " INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading, reading_letters)"
    " VALUES('delete', old.id, old.source_text, old.result, old.reading, old.reading_letters);"
    " END",
    "CREATE TRIGGER entries_update AFTER UPDATE OF source_text, result, reading, reading_letters ON entries BEGIN"
    " INSERT INTO entries_fts(entries_fts, rowid, source_text, result, reading, reading_letters)"
    " VALUES('delete', old.id, old.source_text, old.result, old.reading, old.reading_letters);"
    " INSERT INTO entries_fts(rowid, source_text, result, reading, reading_letters)"
    " VALUES(new.id, new.source_text, new.result, new.reading, new.reading_letters);"
    " END",
};

const QString kColumns = QStringLiteral("e.id, e.time, e.source_code, e.target_code, e.source_text, e.result, e.engine,"
                                        " e.reading, e.starred, e.times");

// SQLite's primary result codes (the low byte of an extended one) that mean the file is not
// a usable database of ours.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

int PrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

bool IsDamage(const QSqlError& error)
{
    const int code = PrimaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteCantOpen || code == kSqliteNotADatabase;
}

HistoryEntry EntryFrom(const QSqlQuery& query)
{
    HistoryEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.time = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC);
    entry.sourceCode = query.value(2).toString();
    entry.targetCode = query.value(3).toString();
    entry.sourceText = query.value(4).toString();
    entry.result = query.value(5).toString();
    entry.engine = query.value(6).toString();
    entry.reading = query.value(7).toString();
    entry.starred = query.value(8).toInt() != 0;
    entry.times = qMax(1, query.value(9).toInt());
    return entry;
}

QList<HistoryEntry> Entries(QSqlQuery& query)
{
    QList<HistoryEntry> entries;
    while (query.next())
        entries.append(EntryFrom(query));
    return entries;
}

// Every way of writing a short word with each of its letters in lower or upper case (two
// characters: at most four ways).
QStringList LetterCaseVariants(const QString& word)
{
    QStringList ways{QString()};
    for (const char32_t c : word.toUcs4()) {
        QStringList longer;
        for (const char32_t form : {char32_t(QChar::toLower(c)), char32_t(QChar::toUpper(c))}) {
            const QString written = QString::fromUcs4(&form, 1);
            for (const QString& way : std::as_const(ways))
                longer.append(way + written);
        }
        longer.removeDuplicates();
        ways = longer;
    }
    return ways;
}

// An FTS5 string: the text as one phrase, its quotes doubled.
QString FtsPhrase(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString ReadingLetters(const QString& reading)
{
    QString letters = QStringLiteral(""); // never null: SQL takes a null string for NULL
    for (const QChar c : reading.normalized(QString::NormalizationForm_D)) {
        if (c.isLetter())
            letters += c.toLower();
    }
    return letters;
}

struct HistoryStore::Private
{
    QString path;
    QString connection;
    QString notice;
    QString pendingNotice; // see takeNotice()
    bool open = false;
    qint64 count = -1; // the rows in entries, as far as this connection knows; -1: unknown

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    bool exec(const QString& sql, QSqlError* error = nullptr)
    {
        QSqlQuery query(db());
        if (query.exec(sql))
            return true;
        if (error)
            *error = query.lastError();
        return false;
    }

    // Opens the file and brings its schema to this version. The error of the step that
    // failed, if one did.
    std::optional<QSqlError> connect();
    void disconnect();
    std::optional<QSqlError> upgrade(int from);
    bool moveAside(QString* newName);
};

namespace {
std::atomic<int> g_connections{0};
} // namespace

std::optional<QSqlError> HistoryStore::Private::connect()
{
    connection = QStringLiteral("tramlex-history-%1").arg(++g_connections);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    database.setDatabaseName(path);
    // Another Tramlex (a command-line session) may write at the same moment.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open())
        return database.lastError();
    QSqlError error;
    // WAL: a reader never waits for the writer; NORMAL: no sync at every commit (a crash of
    // the program loses nothing, a power cut at most the last translations).
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), &error) ||
        !exec(QStringLiteral("PRAGMA synchronous=NORMAL"), &error))
        return error;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return query.lastError();
    const int version = query.value(0).toInt();
    query.finish();
    if (version > kSchemaVersion) {
        return QSqlError(
            HistoryStore::tr("The history file %1 was written by a newer version of Tramlex; it is left as it is "
                             "and translations are not recorded.")
                .arg(QDir::toNativeSeparators(path)),
            {}, QSqlError::UnknownError);
    }
    if (version < kSchemaVersion) {
        if (auto failed = upgrade(version))
            return failed;
    }
    return std::nullopt;
}

std::optional<QSqlError> HistoryStore::Private::upgrade(int from)
{
    QSqlDatabase database = db();
    if (!database.transaction())
        return database.lastError();
    QSqlError error;
    const auto run = [&](const auto& statements) {
        for (const char* sql : statements) {
            if (!exec(QString::fromLatin1(sql), &error))
                return false;
        }
        return true;
    };
    bool ok = true;
    if (from < 1) {
        // A new file; an empty one, or one that holds tables of someone else, is not ours.
        QSqlQuery tables(database);
        if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) || !tables.next()) {
            error = tables.lastError();
            ok = false;
        } else if (tables.value(0).toInt() != 0) {
            error = QSqlError(QStringLiteral("not a history database"), {}, QSqlError::UnknownError,
                              QString::number(kSqliteNotADatabase));
            ok = false;
        }
        ok = ok && run(kCreateV1);
    }
    if (ok && from < 2)
        ok = run(kMigrateToV2);
    if (ok && from < 3) {
        ok = run(kMigrateToV3Columns);
        QSqlQuery readings(database);
        ok = ok && readings.exec(QStringLiteral("SELECT id, reading FROM entries WHERE reading != ''"));
        while (ok && readings.next()) {
            QSqlQuery fill(database);
            fill.prepare(QStringLiteral("UPDATE entries SET reading_letters = ? WHERE id = ?"));
            fill.addBindValue(ReadingLetters(readings.value(1).toString()));
            fill.addBindValue(readings.value(0));
            if (!fill.exec()) {
                error = fill.lastError();
                ok = false;
            }
        }
        if (!ok && readings.lastError().isValid())
            error = readings.lastError();
        readings.finish();
        ok = ok && run(kMigrateToV3Index);
    }
    ok = ok && exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion), &error);
    if (ok && database.commit())
        return std::nullopt;
    if (ok)
        error = database.lastError();
    database.rollback();
    return error;
}

void HistoryStore::Private::disconnect()
{
    if (connection.isEmpty())
        return;
    {
        QSqlDatabase database = db();
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    connection.clear();
}

bool HistoryStore::Private::moveAside(QString* newName)
{
    const QString aside =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFileInfo::exists(aside) || !QFile::rename(path, aside))
        return false;
    // The journal files belong to the old file: the new one must not take them up.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    }
    *newName = aside;
    return true;
}

namespace {

// The folder, made readable by its owner only when this creates it, and an empty file made
// the same way for SQLite to fill (SQLite gives its journal files the file's permissions).
bool PrepareFile(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo::exists(folder))
            return false;
    }
    if (info.exists())
        return true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
           QFileInfo::exists(path);
}

} // namespace

QString HistoryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tramlex/history.sqlite");
}

HistoryStore::HistoryStore(const QString& path) : d(std::make_unique<Private>())
{
    d->path = path;
    const QString shown = QDir::toNativeSeparators(path);
    PrepareFile(path);
    std::optional<QSqlError> failed = d->connect();
    if (failed && IsDamage(*failed)) {
        d->disconnect();
        QString aside;
        if (d->moveAside(&aside)) {
            PrepareFile(path);
            failed = d->connect();
            if (!failed) {
                d->notice =
                    tr("The history file %1 could not be read; it was kept as %2 and a new history was started.")
                        .arg(shown, QDir::toNativeSeparators(aside));
            }
        }
    }
    if (failed) {
        d->disconnect();
        d->notice = failed->nativeErrorCode().isEmpty() && failed->type() == QSqlError::UnknownError
                        ? failed->driverText()
                        : tr("The history file %1 cannot be opened (%2); translations are not recorded.")
                              .arg(shown, failed->text());
        return;
    }
    d->open = true;
}

HistoryStore::~HistoryStore()
{
    d->disconnect();
}

bool HistoryStore::isOpen() const
{
    return d->open;
}

QString HistoryStore::notice() const
{
    return d->notice;
}

QString HistoryStore::takeNotice()
{
    return std::exchange(d->pendingNotice, QString());
}

void HistoryStore::setLimit(int maxEntries)
{
    m_limit = qMax(0, maxEntries);
    pruneToLimit();
}

bool HistoryStore::pruneToLimit()
{
    if (!d->open || m_limit <= 0)
        return true;
    const QSqlDatabase database = d->db();
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*), sum(starred = 0) FROM entries")) || !query.next())
        return false;
    const qint64 count = query.value(0).toLongLong();
    const qint64 removed = qMin(count - m_limit, query.value(1).toLongLong());
    query.finish();
    d->count = count;
    if (removed <= 0)
        return true;
    const QString shown = QDir::toNativeSeparators(d->path);
    QString copy;
    if (removed > kQuietPrune) {
        const QString name = d->path + QStringLiteral(".before-limit-") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        copy = name;
        for (int n = 2; QFile::exists(copy); ++n)
            copy = name + u'-' + QString::number(n);
        QSqlQuery vacuum(database);
        vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
        vacuum.addBindValue(copy);
        if (!vacuum.exec()) {
            d->pendingNotice = tr("The history holds %L1 entries, more than its limit of %L2, but no copy of it could "
                                  "be made beside %3; nothing was removed.")
                                   .arg(count)
                                   .arg(m_limit)
                                   .arg(shown);
            return false;
        }
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSqlQuery prune(database);
    prune.prepare(QStringLiteral("DELETE FROM entries WHERE id IN (SELECT id FROM entries WHERE starred = 0"
                                 " ORDER BY id LIMIT ?)"));
    prune.addBindValue(removed);
    if (!prune.exec()) {
        d->count = -1;
        return false;
    }
    d->count -= prune.numRowsAffected();
    if (!copy.isEmpty()) {
        d->pendingNotice =
            tr("%L1 older history entries were removed to keep its limit of %L2; the history as it was is kept in %3.")
                .arg(prune.numRowsAffected())
                .arg(m_limit)
                .arg(QDir::toNativeSeparators(copy));
    }
    return true;
}

qint64 HistoryStore::record(const HistoryEntry& entry)
{
    if (!d->open)
        return 0;
    // Many past the limit (lowered since the file was last written): removed with a copy
    // kept first, or, without one, none at all.
    const bool withinLimit = m_limit <= 0 || (d->count >= 0 && d->count < m_limit + kQuietPrune) || pruneToLimit();
    QSqlDatabase database = d->db();
    if (!database.transaction())
        return 0;
    // Qt binds a null QString as NULL: the columns take empty text instead.
    const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    // The same translation made before: its entry goes, and the new one counts it.
    int times = qMax(1, entry.times);
    bool starred = entry.starred;
    QSqlQuery before(database);
    before.prepare(QStringLiteral("SELECT id, times, starred FROM entries WHERE source_text = ? AND result = ?"
                                  " AND source_code = ? AND target_code = ? ORDER BY id DESC LIMIT 1"));
    for (const QString* value : {&entry.sourceText, &entry.result, &entry.sourceCode, &entry.targetCode})
        before.addBindValue(text(*value));
    if (!before.exec()) {
        database.rollback();
        return 0;
    }
    if (before.next()) {
        times += before.value(1).toInt();
        starred = starred || before.value(2).toInt() != 0;
        QSqlQuery drop(database);
        drop.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
        drop.addBindValue(before.value(0));
        if (!drop.exec()) {
            database.rollback();
            return 0;
        }
        if (d->count >= 0)
            d->count -= drop.numRowsAffected();
    }
    before.finish();
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral("INSERT INTO entries(time, source_code, target_code, source_text, result, engine,"
                                  " reading, starred, times, reading_letters) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime time = entry.time.isValid() ? entry.time : QDateTime::currentDateTimeUtc();
    insert.addBindValue(time.toMSecsSinceEpoch());
    for (const QString* value :
         {&entry.sourceCode, &entry.targetCode, &entry.sourceText, &entry.result, &entry.engine, &entry.reading})
        insert.addBindValue(text(*value));
    insert.addBindValue(starred ? 1 : 0);
    insert.addBindValue(times);
    insert.addBindValue(ReadingLetters(entry.reading));
    if (!insert.exec()) {
        database.rollback();
        d->count = -1;
        return 0;
    }
    const qint64 id = insert.lastInsertId().toLongLong();
    insert.finish();

    if (d->count < 0) {
        QSqlQuery counted(database);
        if (counted.exec(QStringLiteral("SELECT count(*) FROM entries")) && counted.next())
            d->count = counted.value(0).toLongLong();
    } else {
        ++d->count;
    }
    // Past the limit the oldest unstarred entries go, never the one just recorded.
    if (withinLimit && m_limit > 0 && d->count > m_limit) {
        QSqlQuery prune(database);
        prune.prepare(QStringLiteral("DELETE FROM entries WHERE id IN (SELECT id FROM entries WHERE starred = 0"
                                     " AND id != ? ORDER BY id LIMIT ?)"));
        prune.addBindValue(id);
        prune.addBindValue(d->count - m_limit);
        if (!prune.exec()) {
            database.rollback();
            d->count = -1;
            return 0;
        }
        d->count -= prune.numRowsAffected();
    }
    if (!database.commit()) {
        database.rollback();
        d->count = -1;
        return 0;
    }
    return id;
}

QList<HistoryEntry> HistoryStore::latest(int count, int offset) const
{
    if (!d->open)
        return {};
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    query.prepare(u"SELECT " + kColumns + u" FROM entries AS e ORDER BY id DESC LIMIT ? OFFSET ?");
    query.addBindValue(count);
    query.addBindValue(qMax(0, offset));
    if (!query.exec())
        return {};
    return Entries(query);
}

QList<HistoryEntry> HistoryStore::search(const QString& words, int count) const
{
    if (!d->open)
        return {};
    const QStringList parts = words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return latest(count);
    QStringList phrases;
    QStringList conditions;
    QStringList patterns;
    for (const QString& word : parts) {
        // The trigram index finds substrings of three characters (not UTF-16 units) or more only.
        if (word.toUcs4().size() >= 3) {
            phrases.append(FtsPhrase(word));
            continue;
        }
        // A shorter word is looked for in every entry, as each way of writing it with its
        // letters in either case (SQLite's LIKE folds ASCII letters only): a plain substring
        // test, much quicker than LIKE, and "%" and "_" are themselves.
        QStringList ways;
        for (const QString& way : LetterCaseVariants(word)) {
            patterns.append(way);
            ways.append(QStringLiteral("instr(e.source_text, ?) OR instr(e.result, ?) OR instr(e.reading, ?)"
                                       " OR instr(e.reading_letters, ?)"));
        }
        conditions.append(u'(' + ways.join(QStringLiteral(" OR ")) + u')');
    }
    // With words for the index, its matches are walked newest first and the walk stops at
    // `count`: no sort of every match.
    QString sql = u"SELECT " + kColumns;
    if (!phrases.isEmpty()) {
        conditions.prepend(QStringLiteral("entries_fts MATCH ?"));
        sql += u" FROM entries_fts CROSS JOIN entries AS e ON e.id = entries_fts.rowid WHERE " +
               conditions.join(QStringLiteral(" AND ")) + u" ORDER BY entries_fts.rowid DESC LIMIT ?";
    } else {
        sql += u" FROM entries AS e WHERE " + conditions.join(QStringLiteral(" AND ")) + u" ORDER BY e.id DESC LIMIT ?";
    }
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    query.prepare(sql);
    if (!phrases.isEmpty())
        query.addBindValue(phrases.join(u' '));
    for (const QString& pattern : patterns) {
        for (int column = 0; column < 4; ++column)
            query.addBindValue(pattern);
    }
    query.addBindValue(count);
    if (!query.exec())
        return {};
    return Entries(query);
}

bool HistoryStore::remove(qint64 id)
{
    if (!d->open)
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return false;
    if (d->count >= 0)
        d->count -= query.numRowsAffected();
    return query.numRowsAffected() > 0;
}

bool HistoryStore::clear()
{
    if (!d->open)
        return false;
    d->count = -1;
    return d->exec(QStringLiteral("DELETE FROM entries WHERE starred = 0"));
}

bool HistoryStore::setStarred(qint64 id, bool starred)
{
    if (!d->open)
        return false;
    QSqlQuery query(d->db());
    query.prepare(QStringLiteral("UPDATE entries SET starred = ? WHERE id = ?"));
    query.addBindValue(starred ? 1 : 0);
    query.addBindValue(id);
    return query.exec() && query.numRowsAffected() > 0;
}

QList<HistoryEntry> HistoryStore::wordBook() const
{
    if (!d->open)
        return {};
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT " + kColumns + u" FROM entries AS e WHERE starred = 1 ORDER BY id"))
        return {};
    return Entries(query);
}

int HistoryStore::count() const
{
    if (!d->open)
        return 0;
    QSqlQuery query(d->db());
    if (!query.exec(QStringLiteral("SELECT count(*) FROM entries")) || !query.next())
        return 0;
    d->count = query.value(0).toLongLong();
    return int(d->count);
}
