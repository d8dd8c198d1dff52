// Decoding a text file of 8 MiB: UTF-8 (Qt's converter) against the legacy Chinese path
// (UTF-8 check, iconv for GB18030 and Big5, uchardet on a sample) and saving.
// Run: build/bin/bench_textfile
#include "core/textfile.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

namespace {

const QString kLine = QStringLiteral("這是一個測試檔案，用來檢查繁體中文的編碼是否能夠正確讀取。Tramlex 1.5\r\n");

QString Text()
{
    QString text;
    while (text.size() < 4 * 1024 * 1024)
        text += kLine;
    return text;
}

// The same text in a legacy charset, converted once with iconv.
QByteArray Legacy(const char* charset)
{
    const QByteArray utf8 = Text().toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    QByteArray out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.truncate(outPtr - out.data());
    return out;
}

void Decode(benchmark::State& state, const QByteArray& bytes, TextEncoding expected)
{
    for (auto _ : state) {
        const DecodedText decoded = DecodeTextFile(bytes);
        if (decoded.encoding != expected)
            state.SkipWithError("decoded in another encoding");
        benchmark::DoNotOptimize(decoded.text.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DecodeUtf8(benchmark::State& state)
{
    Decode(state, Text().toUtf8(), TextEncoding::Utf8);
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_DecodeGb18030(benchmark::State& state)
{
    Decode(state, Legacy("GB18030"), TextEncoding::Gb18030);
}
BENCHMARK(BM_DecodeGb18030)->Unit(benchmark::kMillisecond);

void BM_DecodeBig5(benchmark::State& state)
{
    Decode(state, Legacy("BIG5"), TextEncoding::Big5);
}
BENCHMARK(BM_DecodeBig5)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state)
{
    const QString text = Text();
    for (auto _ : state) {
        const QByteArray bytes = EncodeTextFile(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
