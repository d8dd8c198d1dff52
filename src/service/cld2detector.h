#pragma once

#include "service/engines.h"

#include <QString>

#include <memory>

class OpenCcConverters;

// The catalogue's code for a language code as the detector spells it: "zh" is
// Simplified Chinese (zh-CN), "zh-Hant" Traditional (zh-TW); Nynorsk counts as
// Norwegian, Montenegrin as Serbian, Bosnian as Croatian. Other codes pass unchanged
// (the detector already spells Hebrew "iw", Norwegian "no" and Filipino "tl").
QString CatalogueCodeForDetected(const QString& detectedCode);

// Language detection of the compact language detector, whose tables are built into its
// library (nothing to load). Chinese results have their script settled by the Chinese
// converter: the detector's own guess is poor for short texts whose characters are the
// same in both scripts.
class Cld2Detector final : public LanguageDetector
{
public:
    explicit Cld2Detector(std::shared_ptr<OpenCcConverters> converters);
    Detection Detect(const QString& text) override;

    // The detector library's version text, "code version - table date".
    static QString LibraryVersion();

private:
    std::shared_ptr<OpenCcConverters> m_converters;
};
