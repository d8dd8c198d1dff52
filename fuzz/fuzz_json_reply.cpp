// A JSON service reply -> translation text (or the error a user sees), and -> detected code.
#include "core/errors.h"
#include "networkmodule/jsonservice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QString text = TranslationFromLookup(LookupJsonPath(body, QStringLiteral("responseData.translatedText")));
        (void)text.size();
    } catch (const TramlexError& e) {
        if (e.message().isEmpty())
            __builtin_trap(); // a failure must always say something
    }
    const JsonLookup detected = LookupJsonPath(body, QStringLiteral("responseData.language"));
    if (!detected.found && !detected.value.isEmpty())
        __builtin_trap();
    return 0;
}
