// The built-in service's overhead: detection and Chinese script conversion of 1 MiB of
// text through HTTP on 127.0.0.1, against the two libraries called directly.
// Run: build/bin/bench_service
//
// Each ...ThroughService line also calls its library once after each exchange, outside
// the measured time, and reports x_library: the exchange's time over the library's,
// both taken under the same load (1.00 would be a service that costs nothing). The
// ...Library lines give the library's own figures.
#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <benchmark/benchmark.h>

// The detector's header uses FILE without including <cstdio> itself.
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>
#include <cstdio>
#include <opencc/SimpleConverter.hpp>

#include <memory>
#include <string>

namespace {

constexpr qsizetype kTextBytes = 1 << 20;

QString textOf(const QString& sentence)
{
    const qsizetype sentenceBytes = sentence.toUtf8().size();
    QString text;
    for (qsizetype bytes = 0; bytes < kTextBytes; bytes += sentenceBytes)
        text += sentence;
    return text;
}

const QString& russianText()
{
    static const QString text = textOf(QStringLiteral("Сегодня хорошая погода, и мы идём гулять вдоль реки. "));
    return text;
}

const QString& chineseText()
{
    static const QString text = textOf(QStringLiteral("软件和鼠标都在桌子上，我们今天去公园散步。\n"));
    return text;
}

struct Service
{
    Service()
    {
        service.start();
        http = std::make_unique<BuiltInServiceAccess>(service.hostAndPort(), service.token());
    }
    QString base() const { return QStringLiteral("http://") + service.hostAndPort(); }

    BuiltInService service;
    std::unique_ptr<BuiltInServiceAccess> http;
};

Service& service()
{
    static Service s;
    return s;
}

QByteArray waitFor(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// The time of each exchange and of the library's work on the same text, side by side.
class Ratio
{
public:
    explicit Ratio(benchmark::State& state) : m_state(state) {}
    ~Ratio()
    {
        if (m_libraryNs > 0)
            m_state.counters["x_library"] = double(m_exchangeNs) / double(m_libraryNs);
    }

    template <typename Exchange, typename Library> void add(Exchange exchange, Library library)
    {
        QElapsedTimer timer;
        timer.start();
        exchange();
        m_exchangeNs += timer.nsecsElapsed();
        m_state.PauseTiming();
        timer.restart();
        library();
        m_libraryNs += timer.nsecsElapsed();
        m_state.ResumeTiming();
    }

private:
    benchmark::State& m_state;
    qint64 m_exchangeNs = 0;
    qint64 m_libraryNs = 0;
};

void detectWithLibrary(const QByteArray& utf8)
{
    const CLD2::CLDHints hints{nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language language3[3];
    int percent3[3];
    double scores3[3];
    int textBytes = 0;
    bool reliable = false;
    benchmark::DoNotOptimize(CLD2::ExtDetectLanguageSummary(utf8.constData(), static_cast<int>(utf8.size()), true,
                                                            &hints, 0, language3, percent3, scores3, nullptr,
                                                            &textBytes, &reliable));
}

void BM_DetectLibrary(benchmark::State& state)
{
    const QByteArray utf8 = russianText().toUtf8();
    for (auto _ : state)
        detectWithLibrary(utf8);
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_DetectLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetectThroughService(benchmark::State& state)
{
    Service& s = service();
    // The address as the client builds it once; the loop measures the exchange.
    const QUrl url(s.base() + QStringLiteral("/ajax/services/language/detect?v=1.0&q=") + UrlEncode(russianText()));
    const QByteArray utf8 = russianText().toUtf8();
    Ratio ratio(state);
    for (auto _ : state) {
        QByteArray body;
        ratio.add([&] { body = waitFor(s.http->get(QNetworkRequest(url))); }, [&] { detectWithLibrary(utf8); });
        if (!body.contains("\"ru\""))
            state.SkipWithError("wrong detection");
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_DetectThroughService)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertLibrary(benchmark::State& state)
{
    const opencc::SimpleConverter converter("s2twp.json");
    const std::string utf8 = chineseText().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(utf8.data(), utf8.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_ConvertLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// A text this long goes to the web form.
void BM_ConvertThroughService(benchmark::State& state)
{
    Service& s = service();
    QNetworkRequest request(QUrl(s.base() + QStringLiteral("/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    const QByteArray body =
        "js=n&prev=_t&hl=zh-CN&ie=UTF-8&layout=2&eotf=1&sl=zh-CN&tl=zh-TW&text=" + UrlEncode(chineseText()).toLatin1();
    waitFor(s.http->post(request, body)); // loads the conversion data
    const opencc::SimpleConverter converter("s2twp.json");
    const std::string utf8 = chineseText().toStdString();
    Ratio ratio(state);
    for (auto _ : state) {
        QByteArray page;
        ratio.add([&] { page = waitFor(s.http->post(request, body)); },
                  [&] { benchmark::DoNotOptimize(converter.Convert(utf8.data(), utf8.size())); });
        if (!page.contains("result_box"))
            state.SkipWithError("no result page");
    }
    state.SetBytesProcessed(state.iterations() * chineseText().toUtf8().size());
}
BENCHMARK(BM_ConvertThroughService)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
