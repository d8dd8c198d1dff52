// One catalogue line, and a whole catalogue, through the line parser.
#include "translation/catalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto record = ParseCatalogueLine(text)) {
        if (record->LanCode.size() > kMaxLanCodeLength)
            __builtin_trap();
    }
    const LanguageRecords records = ParseCatalogue(text.split(u'\n'));
    (void)records.size();
    return 0;
}
