// The history store at 100,000 entries: recording one translation, and searching for a
// Chinese and an English word (through the trigram index, and the literal match for two
// characters), each as its 99th percentile; the file's size is printed at the start.
// Run: build/bin/bench_history
#include "history/historystore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 100000;

const QStringList kChineseWords = {
    QStringLiteral("今天"),   QStringLiteral("天气"),   QStringLiteral("我们"), QStringLiteral("学习"),
    QStringLiteral("中文"),   QStringLiteral("朋友"),   QStringLiteral("工作"), QStringLiteral("时间"),
    QStringLiteral("问题"),   QStringLiteral("电脑"),   QStringLiteral("喜欢"), QStringLiteral("城市"),
    QStringLiteral("火车站"), QStringLiteral("飞机"),   QStringLiteral("医院"), QStringLiteral("学生"),
    QStringLiteral("老师"),   QStringLiteral("咖啡"),   QStringLiteral("晚上"), QStringLiteral("早上"),
    QStringLiteral("公司"),   QStringLiteral("会议"),   QStringLiteral("音乐"), QStringLiteral("电影"),
    QStringLiteral("翻译"),   QStringLiteral("语言"),   QStringLiteral("世界"), QStringLiteral("历史"),
    QStringLiteral("图书馆"), QStringLiteral("计算机"), QStringLiteral("明天"), QStringLiteral("非常"),
};
const QStringList kEnglishWords = {
    QStringLiteral("the"),     QStringLiteral("weather"),  QStringLiteral("is"),       QStringLiteral("we"),
    QStringLiteral("study"),   QStringLiteral("Chinese"),  QStringLiteral("friend"),   QStringLiteral("work"),
    QStringLiteral("time"),    QStringLiteral("question"), QStringLiteral("computer"), QStringLiteral("like"),
    QStringLiteral("city"),    QStringLiteral("station"),  QStringLiteral("plane"),    QStringLiteral("hospital"),
    QStringLiteral("student"), QStringLiteral("teacher"),  QStringLiteral("coffee"),   QStringLiteral("evening"),
    QStringLiteral("morning"), QStringLiteral("company"),  QStringLiteral("meeting"),  QStringLiteral("music"),
    QStringLiteral("film"),    QStringLiteral("language"), QStringLiteral("world"),    QStringLiteral("history"),
    QStringLiteral("library"), QStringLiteral("tomorrow"), QStringLiteral("very"),     QStringLiteral("a"),
};

QString Sentence(QRandomGenerator& random, const QStringList& words, int count, const QString& separator)
{
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(words.at(random.bounded(words.size())));
    return picked.join(separator);
}

// Half the entries from English, half from Chinese, sentences of 6 to 16 words.
HistoryEntry RandomEntry(QRandomGenerator& random)
{
    HistoryEntry entry;
    const int words = 6 + random.bounded(11);
    const QString english = Sentence(random, kEnglishWords, words, QStringLiteral(" "));
    const QString chinese = Sentence(random, kChineseWords, words, QString());
    const bool fromEnglish = random.bounded(2) == 0;
    entry.sourceCode = fromEnglish ? QStringLiteral("en") : QStringLiteral("zh-CN");
    entry.targetCode = fromEnglish ? QStringLiteral("zh-CN") : QStringLiteral("en");
    entry.sourceText = fromEnglish ? english : chinese;
    entry.result = fromEnglish ? chinese : english;
    entry.engine = QStringLiteral("apertium");
    return entry;
}

qint64 FileSize(const QString& path)
{
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// One history file of kEntries entries for the whole run, filled in one transaction by a
// connection of its own (the store's triggers keep the index), then opened by the store.
struct Fixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("history.sqlite"));
    std::unique_ptr<HistoryStore> store;
    QRandomGenerator random{20240301};

    Fixture()
    {
        {
            HistoryStore create(path);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(path);
            db.open();
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO entries(time, source_code, target_code, source_text, result,"
                                          " engine) VALUES(?, ?, ?, ?, ?, ?)"));
            const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(kEntries) * 60000;
            for (int i = 0; i < kEntries; ++i) {
                const HistoryEntry entry = RandomEntry(random);
                insert.addBindValue(start + qint64(i) * 60000);
                insert.addBindValue(entry.sourceCode);
                insert.addBindValue(entry.targetCode);
                insert.addBindValue(entry.sourceText);
                insert.addBindValue(entry.result);
                insert.addBindValue(entry.engine);
                insert.exec();
            }
            insert.finish();
            db.commit();
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        store = std::make_unique<HistoryStore>(path);
        store->setLimit(kEntries * 2);
        std::printf("history file: %d entries, %.1f MiB (%lld bytes)\n", store->count(),
                    double(FileSize(path)) / (1024 * 1024), static_cast<long long>(FileSize(path)));
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Times each iteration and reports the 99th percentile in milliseconds.
template <typename Step> void Percentiles(benchmark::State& state, Step step)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times.at(times.size() / 2);
    state.counters["p99_ms"] = times.at(std::min(times.size() - 1, times.size() * 99 / 100));
}

void BM_Record(benchmark::State& state)
{
    Fixture& fixture = Shared();
    Percentiles(state, [&] {
        if (fixture.store->record(RandomEntry(fixture.random)) == 0)
            state.SkipWithError("not recorded");
    });
}
BENCHMARK(BM_Record)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void Search(benchmark::State& state, const QString& words)
{
    Fixture& fixture = Shared();
    qsizetype found = 0;
    Percentiles(state, [&] { found = fixture.store->search(words, 100).size(); });
    state.counters["found"] = double(found);
}

void BM_SearchChinese3(benchmark::State& state)
{
    Search(state, QStringLiteral("图书馆")); // the trigram index
}
BENCHMARK(BM_SearchChinese3)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SearchChinese2(benchmark::State& state)
{
    Search(state, QStringLiteral("天气")); // the literal match
}
BENCHMARK(BM_SearchChinese2)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SearchEnglish(benchmark::State& state)
{
    Search(state, QStringLiteral("library"));
}
BENCHMARK(BM_SearchEnglish)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SearchMixed(benchmark::State& state)
{
    Search(state, QStringLiteral("coffee 明天 station"));
}
BENCHMARK(BM_SearchMixed)->Unit(benchmark::kMillisecond)->Iterations(200);

// Two characters found nowhere: the literal match reads every entry.
void BM_SearchChinese2Missing(benchmark::State& state)
{
    Search(state, QStringLiteral("熊猫"));
}
BENCHMARK(BM_SearchChinese2Missing)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SearchEnglishMissing(benchmark::State& state)
{
    Search(state, QStringLiteral("zebra"));
}
BENCHMARK(BM_SearchEnglishMissing)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // Qt SQL's drivers are plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
