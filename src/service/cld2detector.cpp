#include "service/cld2detector.h"

#include "languages/languagetable.h"
#include "service/openccengine.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
// The detector's header uses FILE without including <cstdio> itself.
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>
#include <cstdio>

namespace {

// The script of a Chinese text is judged by its beginning: converting all of a long
// text twice would cost more than the detection itself.
constexpr qsizetype kScriptSample = 4096;

QString scriptSample(const QString& text)
{
    QString sample = text.left(kScriptSample);
    if (!sample.isEmpty() && sample.back().isHighSurrogate())
        sample.chop(1); // never half a character
    return sample;
}

struct RawDetection
{
    CLD2::Language language = CLD2::UNKNOWN_LANGUAGE;
    int percent = 0;
    bool isReliable = false;
};

RawDetection detectOnce(const QByteArray& utf8, int flags)
{
    const CLD2::CLDHints hints{nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language language3[3];
    int percent3[3] = {};
    double normalizedScore3[3] = {};
    int textBytes = 0;
    bool isReliable = false;
    // Texts beyond what an int counts are judged by their first 2 GiB.
    const int length = static_cast<int>(std::min<qsizetype>(utf8.size(), INT_MAX));
    const CLD2::Language language =
        CLD2::ExtDetectLanguageSummary(utf8.constData(), length, true, &hints, flags, language3, percent3,
                                       normalizedScore3, nullptr, &textBytes, &isReliable);
    return {language, percent3[0], isReliable};
}

} // namespace

Cld2Detector::Cld2Detector(std::shared_ptr<OpenCcConverters> converters) : m_converters(std::move(converters)) {}

QString Cld2Detector::libraryVersion()
{
    return QString::fromLatin1(CLD2::DetectLanguageVersion());
}

Detection Cld2Detector::detect(const QString& text)
{
    // Through QString the bytes are always valid UTF-8, which the detector requires.
    const QByteArray utf8 = text.toUtf8();
    RawDetection raw = detectOnce(utf8, 0);
    if (raw.language == CLD2::UNKNOWN_LANGUAGE) {
        // Too little text for a sure answer: take the detector's best guess, marked
        // as not reliable.
        raw = detectOnce(utf8, CLD2::kCLDFlagBestEffort);
        raw.isReliable = false;
    }
    if (raw.language == CLD2::UNKNOWN_LANGUAGE || raw.language == CLD2::TG_UNKNOWN_LANGUAGE)
        return {};

    Detection detection;
    detection.language = CatalogueCodeForDetected(QString::fromLatin1(CLD2::LanguageCode(raw.language)));
    detection.isReliable = raw.isReliable;
    detection.confidence = raw.percent / 100.0;
    if (IsChinese(detection.language)) {
        try {
            switch (m_converters->scriptOf(scriptSample(text))) {
            case OpenCcConverters::Script::Neutral:
            case OpenCcConverters::Script::Simplified:
                detection.language = ChineseCodeFor(QLocale::SimplifiedHanScript);
                break;
            case OpenCcConverters::Script::Traditional:
                detection.language = ChineseCodeFor(QLocale::TraditionalHanScript);
                break;
            case OpenCcConverters::Script::Mixed:
                break;
            }
        } catch (const EngineError&) {
            // Without the converter's data the detector's own guess stands.
        }
    }
    return detection;
}
