#pragma once

#include "service/engines.h"

#include <QString>

#include <memory>

class OpenCcConverters;

// Language detection of the compact language detector, whose tables are built into its
// library (nothing to load). Chinese results have their script settled by the Chinese
// converter: the detector's own guess is poor for short texts whose characters are the
// same in both scripts.
class Cld2Detector final : public LanguageDetector
{
public:
    explicit Cld2Detector(std::shared_ptr<OpenCcConverters> converters);
    Detection detect(const QString& text) override;

    // The detector library's version text, "code version - table date".
    static QString libraryVersion();

private:
    std::shared_ptr<OpenCcConverters> m_converters;
};
