#include "service/languagemismatch.h"

#include "languages/languagetable.h"
#include "service/engines.h"

#include <QStringList>

namespace {

// Characters that prose has seldom and code has often: more than one of them in
// kCodeSymbolSpacing letters makes a text code rather than prose.
constexpr QStringView kCodeSymbols = u"{}[]<>=;_\\|$#*~^()";
constexpr int kCodeSymbolSpacing = 20;
// Share of a sample's letters that must be in prose words, in percent.
constexpr int kMinimumProsePercent = 50;

char32_t codePointAt(QStringView text, qsizetype& i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

// Chinese, Japanese and Korean characters: a word's worth of meaning each, and no
// capitals to tell names by.
bool isWide(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Punctuation of the wide scripts, which stands between words without blanks.
bool isWidePunctuation(char32_t c)
{
    return (c >= 0x3000 && c <= 0x303f) || (c >= 0xff00 && c <= 0xffef) || (c >= 0x2018 && c <= 0x201f) ||
           c == 0x2026 || c == 0x00b7;
}

bool isAddress(QStringView token)
{
    return token.contains(u"://") || token.startsWith(u"www.", Qt::CaseInsensitive) || token.contains(u'@');
}

// The letters of one blank-separated token that count as prose, appended to words.
// Returns the token's letter weight, prose or not.
int proseOfToken(QStringView token, QStringList& words)
{
    // Punctuation around a word is the sentence's; inside it, only apostrophes, hyphens
    // and the wide scripts' own punctuation belong to prose.
    qsizetype start = 0;
    qsizetype end = token.size();
    while (start < end && !token[start].isLetterOrNumber() && !token[start].isSurrogate())
        ++start;
    while (end > start && !token[end - 1].isLetterOrNumber() && !token[end - 1].isMark() &&
           !token[end - 1].isSurrogate())
        --end;
    const QStringView core = token.sliced(start, end - start);

    int weight = 0;
    bool wide = false;
    bool code = false;
    for (qsizetype i = 0; i < core.size();) {
        const char32_t c = codePointAt(core, i);
        if (isLetter(c)) {
            weight += isWide(c) ? kWideLetterWeight : 1;
            wide = wide || isWide(c);
        } else if (!(c == u'\'' || c == u'-' || c == 0x2019 || c == 0x2010 || isWidePunctuation(c))) {
            code = true; // a digit, an underscore, "a.b", "a::b", "a<b>", ...
        }
    }
    // Text of the wide scripts runs on without blanks, digits and punctuation within:
    // only its addresses are left out whole.
    if (isAddress(token) || (code && !wide))
        return weight;

    // Runs of wide characters are kept as they are; runs of other letters are words,
    // left out when they look like names or identifiers (a capital anywhere).
    QString run;
    bool runWide = false;
    bool runCapital = false;
    auto endRun = [&] {
        if (!run.isEmpty() && (runWide || !runCapital))
            words.append(run);
        run.clear();
        runCapital = false;
    };
    for (qsizetype i = 0; i < core.size();) {
        const qsizetype at = i;
        const char32_t c = codePointAt(core, i);
        if (!isLetter(c) && c != u'\'' && c != 0x2019 && c != u'-') {
            endRun();
            continue;
        }
        const bool wide = isWide(c);
        if (!run.isEmpty() && wide != runWide && isLetter(c))
            endRun();
        if (run.isEmpty())
            runWide = wide;
        if (QChar::isUpper(c) || QChar::isTitleCase(c))
            runCapital = true;
        run += core.sliced(at, i - at);
    }
    endRun();
    return weight;
}

} // namespace

QString ProseSample(const QString& text)
{
    QStringView head = QStringView(text).left(kMismatchSampleLength);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);

    QStringList words;
    int letters = 0;
    int symbols = 0;
    qsizetype i = 0;
    while (i < head.size()) {
        while (i < head.size() && head[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < head.size() && !head[i].isSpace()) {
            if (kCodeSymbols.contains(head[i]))
                ++symbols;
            ++i;
        }
        if (i > start)
            letters += proseOfToken(head.sliced(start, i - start), words);
    }
    if (static_cast<qint64>(symbols) * kCodeSymbolSpacing > letters)
        return {};
    const QString sample = words.join(u' ');
    if (static_cast<qint64>(ProseWeight(sample)) * 100 < static_cast<qint64>(letters) * kMinimumProsePercent)
        return {};
    return sample;
}

int ProseWeight(const QString& sample)
{
    int weight = 0;
    for (qsizetype i = 0; i < sample.size();) {
        const char32_t c = codePointAt(sample, i);
        if (isLetter(c))
            weight += isWide(c) ? kWideLetterWeight : 1;
    }
    return weight;
}

bool SameLanguageForMismatch(const QString& sourceCode, const QString& detectedCode)
{
    // Codes of any spelling and letter case; Chinese in either script is one language.
    const QString source = LanguageForAnyCode(sourceCode);
    const QString detected = LanguageForAnyCode(detectedCode);
    if (source == detected || DetectorConfuses(source, detected))
        return true;
    // Japanese written in Chinese characters alone reads as Chinese.
    return ScriptOf(source) == QLocale::JapaneseScript && IsChinese(detected);
}

std::optional<QString> MismatchedLanguage(LanguageDetector& detector, const QString& text, const QString& sourceCode)
{
    const QString sample = ProseSample(text);
    if (ProseWeight(sample) < kMismatchMinimumWeight)
        return std::nullopt;
    const Detection detection = detector.detect(sample);
    if (!detection.isReliable || detection.language.isEmpty() || detection.confidence < kMismatchMinimumConfidence)
        return std::nullopt;
    if (SameLanguageForMismatch(sourceCode, detection.language))
        return std::nullopt;
    return detection.language;
}
