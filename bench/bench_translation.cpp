// UrlEncode against a plain copy of as many bytes as it writes, and a fill of the
// language lists. Run: QT_QPA_PLATFORM=offscreen build/bin/bench_translation
#include "networkmodule/urlencode.h"
#include "shell/mainwindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

QString mixedText(qsizetype utf8Bytes)
{
    const QString chunk = QStringLiteral("Hello, world 你好世界 ");
    const qsizetype chunkBytes = chunk.toUtf8().size();
    return chunk.repeated((utf8Bytes + chunkBytes - 1) / chunkBytes);
}

void BM_UrlEncode(benchmark::State& state)
{
    const QString text = mixedText(1 << 20);
    for (auto _ : state) {
        QString encoded = UrlEncode(text);
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_UrlEncode)->Unit(benchmark::kMillisecond);

// The same number of output bytes as UrlEncode writes (three UTF-16 characters a byte).
void BM_CopyOfEncodedSize(benchmark::State& state)
{
    const qsizetype bytes = mixedText(1 << 20).toUtf8().size() * 3 * sizeof(char16_t);
    const std::vector<char> source(bytes, 'x');
    for (auto _ : state) {
        std::vector<char> copy(bytes);
        std::memcpy(copy.data(), source.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_CopyOfEncodedSize)->Unit(benchmark::kMillisecond);

void BM_LoadLanguages(benchmark::State& state)
{
    TFrm_Main window;
    window.ApplyInterfaceLanguage(false);
    for (auto _ : state)
        window.LoadLanguages(false);
}
BENCHMARK(BM_LoadLanguages)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
