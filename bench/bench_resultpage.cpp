// The cut and line rewrite of the web form's result page against a plain copy of the
// page, and the rendering to text on its own.
// Run: QT_QPA_PLATFORM=offscreen build/bin/bench_resultpage
#include "networkmodule/resultpage.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// A result page of about `chars` characters whose translation has `lineBreaks` lines,
// every other one opening with blanks, a "?" in each (so the rewrite runs) and some
// "</div>" in between.
QString resultPage(qsizetype chars, qsizetype lineBreaks)
{
    const QString head = QStringLiteral("<html><head><title>t</title></head><body><div id=gt-text-top>"
                                        "<span id=result_box class=long_text>");
    const QString tail = QStringLiteral("</span></div><div id=gt-res-tools><div>Listen</div></div></body></html>");
    const qsizetype perLine = (chars - head.size() - tail.size()) / lineBreaks;
    QString page = head;
    page.reserve(chars + perLine);
    for (qsizetype i = 0; i < lineBreaks; ++i) {
        QString line = (i % 2 == 0) ? QStringLiteral("<br>   </span><span title=\"Is it?\">")
                                    : QStringLiteral("<br><span title=\"Is it?\">");
        if (i % 10 == 0)
            line += u"</div>";
        const qsizetype filler = perLine - line.size() - 7;
        for (qsizetype j = 0; j < filler; ++j)
            line += QChar(char16_t(u'a' + j % 26));
        line += u"</span>";
        page += line;
    }
    page += tail;
    return page;
}

// "?" and line breaks that no "</span>" ever closes: a lazy regular expression would
// scan to the end from each of them.
QString unclosedLinesPage(qsizetype chars)
{
    QString page = QStringLiteral("<span id=result_box>?");
    while (page.size() < chars)
        page += QStringLiteral("<br> word word word word word ");
    page += QStringLiteral("<div id=gt-res-tools>");
    return page;
}

void BM_CutAndRewrite(benchmark::State& state)
{
    const qsizetype mib = state.range(0);
    const QString page = resultPage(mib * kMiB, 10000 * mib);
    for (auto _ : state) {
        QString markup = CutResultMarkup(page);
        benchmark::DoNotOptimize(markup.data());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_CutAndRewrite)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_CutAndRewriteUnclosed(benchmark::State& state)
{
    const QString page = unclosedLinesPage(state.range(0) * kMiB);
    for (auto _ : state) {
        QString markup = CutResultMarkup(page);
        benchmark::DoNotOptimize(markup.data());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_CutAndRewriteUnclosed)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The floor: one deep copy of the same page.
void BM_PlainCopy(benchmark::State& state)
{
    const QString page = resultPage(state.range(0) * kMiB, 10000 * state.range(0));
    for (auto _ : state) {
        QString copy(page.constData(), page.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Qt's rendering of the cut markup to text, apart. Argument: size in KiB.
void BM_Render(benchmark::State& state)
{
    const qsizetype kib = state.range(0);
    const QString html = WrapResultMarkup(CutResultMarkup(resultPage(kib * 1024, std::max<qsizetype>(1, kib * 10))));
    for (auto _ : state) {
        QString text = RenderHtmlToText(html);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_Render)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
