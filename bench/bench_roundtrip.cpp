// The window's round trip to its built-in service, as the window's client makes it: a
// dictionary word and a 10 KB Chinese text, through the plain channel the client takes
// today, against the route it took for them before (the JSON service's GET for the word,
// the web form's POST and its result page for the long text).
// Run: build/bin/bench_roundtrip
//
// Each iteration makes both exchanges, one after the other, under the same load; only
// the plain channel's is timed, and x_former is its time over the former route's (below
// 1.00: the plain channel is quicker).
// BM_AutomaticDirection: what finding the text's language costs a translation, the source
// "auto" against the same word with its source given (x_fixed).
#include "networkmodule/resultpage.h"
#include "networkmodule/translationclient.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Service
{
    Service() : client(json, webForm, ServiceSettings{})
    {
        service.start();
        client.useBuiltInService({[this](int) { return service.hostAndPort(); }, service.token()});
    }

    BuiltInService service;
    QNetworkAccessManager json;
    QNetworkAccessManager webForm;
    TranslationClient client;
};

Service& service()
{
    static Service s;
    return s;
}

QString longChineseText()
{
    QString text;
    while (text.toUtf8().size() < 10 * 1024)
        text += QStringLiteral("软件和鼠标都在桌子上，我们今天去公园散步。\n");
    return text;
}

template <typename Plain, typename Former>
void roundTrips(benchmark::State& state, Plain plain, Former former, const char* ratio = "x_former")
{
    // Once each before timing: the dictionaries open and the pipelines start at first use.
    plain();
    former();
    qint64 plainNs = 0;
    qint64 formerNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(plain());
        plainNs += timer.nsecsElapsed();
        state.PauseTiming();
        timer.restart();
        benchmark::DoNotOptimize(former());
        formerNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    if (formerNs > 0)
        state.counters[ratio] = double(plainNs) / double(formerNs);
}

void BM_WordRoundTrip(benchmark::State& state)
{
    TranslationClient& client = service().client;
    const QString word = QStringLiteral("apple");
    roundTrips(
        state, [&] { return client.translate(word, QStringLiteral("en"), QStringLiteral("zh-CN")); },
        [&] { return client.TranslateByApi(UrlEncode(word), QStringLiteral("en"), QStringLiteral("zh-CN")); });
}
BENCHMARK(BM_WordRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

void BM_LongTextRoundTrip(benchmark::State& state)
{
    TranslationClient& client = service().client;
    const QString text = longChineseText();
    roundTrips(
        state, [&] { return client.translate(text, QStringLiteral("zh-CN"), QStringLiteral("zh-TW")); },
        [&] { return client.TranslateByWebForm(UrlEncode(text), QStringLiteral("zh-CN"), QStringLiteral("zh-TW")); });
}
BENCHMARK(BM_LongTextRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

void BM_AutomaticDirection(benchmark::State& state)
{
    TranslationClient& client = service().client;
    const QString word = state.range(0) == 0 ? QStringLiteral("apple") : QStringLiteral("电脑");
    const QString source = state.range(0) == 0 ? QStringLiteral("en") : QStringLiteral("zh-CN");
    const QString target = state.range(0) == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    roundTrips(
        state, [&] { return client.translate(word, QStringLiteral("auto"), QStringLiteral("zh")); },
        [&] { return client.translate(word, source, target); }, "x_fixed");
}
BENCHMARK(BM_AutomaticDirection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    // The result page of the former route is read with a text document, which wants a
    // GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
