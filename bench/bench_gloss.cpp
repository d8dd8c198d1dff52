// The word-by-word gloss of a 100-character sentence (Chinese, and English) against the
// dictionary engine's lookup of one word, the service's quickest answer: median and 99th
// percentile of each, their ratio, the cutting of the Chinese sentence alone, and the first
// gloss of each side (the word list mapped, the dictionaries opened). Run by hand after a
// build: build/bin/bench_gloss
#include "dictionary/wordfrequencies.h"
#include "service/dictionaryengine.h"
#include "service/glossengine.h"
#include "service/openccengine.h"
#include "service/wordsegmenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double p50 = 0;
    double p99 = 0;
};

// Microseconds a call, over `runs` calls.
Figures Measure(int runs, const std::function<void()>& call)
{
    std::vector<double> micros;
    micros.reserve(std::size_t(runs));
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        call();
        micros.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

void Print(const char* what, const Figures& figures)
{
    std::printf("%-44s p50 %9.2f us   p99 %9.2f us\n", what, figures.p50, figures.p99);
}

double Once(const std::function<void()>& call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString chinese =
        QStringLiteral("今天天气很好，我们去公园散步吧。我想学习中文，因为我对中国文化很感兴趣。"
                       "他说的话我都听不懂，你能再说一遍吗？中华人民共和国成立于1949年，首都是北京。"
                       "明天见！周末我们一起去图书馆看书，然后在附近的饭馆吃午饭。")
            .left(100);
    const QString english = QStringLiteral("The children were playing in the leaves while their parents talked "
                                           "about the weather in the park today.")
                                .left(100);
    auto shelf = std::make_shared<DictionaryShelf>(&InstalledDictionaries);
    auto opencc = std::make_shared<OpenCcConverters>();
    DictionaryEngine dictionary(shelf, opencc);
    GlossEngine gloss(shelf, opencc);
    std::printf("sentences: %lld Chinese characters, %lld English characters\n", qlonglong(chinese.size()),
                qlonglong(english.size()));

    std::printf("first lookup, the dictionaries opened:     %8.2f ms\n",
                Once([&] { dictionary.offer(QStringLiteral("你好"), QStringLiteral("zh-CN"), QStringLiteral("en")); }));
    std::printf("first Chinese gloss, the word list mapped: %8.2f ms\n",
                Once([&] { gloss.translate(chinese, QStringLiteral("zh-CN"), QStringLiteral("en")); }));
    std::printf("first English gloss:                       %8.2f ms\n",
                Once([&] { gloss.translate(english, QStringLiteral("en"), QStringLiteral("zh-CN")); }));

    const int runs = 2000;
    const Figures lookup = Measure(runs, [&] {
        dictionary.offer(QStringLiteral("你好"), QStringLiteral("zh-CN"), QStringLiteral("en"));
        dictionary.offer(QStringLiteral("apple"), QStringLiteral("en"), QStringLiteral("zh-CN"));
    });
    const Figures oneLookup{lookup.p50 / 2, lookup.p99 / 2};
    Print("word lookup (你好 and apple, per word)", oneLookup);
    const std::unique_ptr<WordFrequencies> words = InstalledWordList();
    Print("cutting the Chinese sentence alone", Measure(runs, [&] { SegmentChinese(chinese, *words); }));
    const Figures zh = Measure(runs, [&] { gloss.translate(chinese, QStringLiteral("zh-CN"), QStringLiteral("en")); });
    Print("gloss of the Chinese sentence", zh);
    const Figures zhTw =
        Measure(runs, [&] { gloss.translate(chinese, QStringLiteral("zh-TW"), QStringLiteral("en")); });
    Print("gloss of the same as zh-TW (converted first)", zhTw);
    const Figures en = Measure(runs, [&] { gloss.translate(english, QStringLiteral("en"), QStringLiteral("zh-CN")); });
    Print("gloss of the English sentence", en);
    std::printf("ratio to one word lookup (p50): Chinese %.0f, English %.0f\n", zh.p50 / oneLookup.p50,
                en.p50 / oneLookup.p50);
    return 0;
}
