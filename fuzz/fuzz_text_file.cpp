// Any bytes through the text-file decoder: every file must come out as a text with "\n"
// line breaks only, and a file without a mark that is not UTF-8 keeps all its bytes.
#include "core/textfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedText decoded = DecodeTextFile(bytes);
    if (decoded.text.contains(u'\r'))
        __builtin_trap();
    if (decoded.encoding == TextEncoding::Latin1 && decoded.text.size() > bytes.size())
        __builtin_trap();
    const QByteArray saved = EncodeTextFile(decoded.text);
    if (DecodeTextFile(saved).text != decoded.text && !saved.startsWith("\xEF\xBB\xBF") &&
        !saved.startsWith("\xFF\xFE") && !saved.startsWith("\xFE\xFF"))
        __builtin_trap(); // what the program saves reads back as the same text
    return 0;
}
