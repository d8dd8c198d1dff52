// A reply body with any Content-Type: the charset is taken from the header and the body
// decoded by it, whatever either holds. The first line of the input is the header.
#include "networkmodule/replycharset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? input : input.left(newline);
    const QByteArray body = newline < 0 ? QByteArray() : input.mid(newline + 1);
    (void)CharsetOfContentType(contentType);
    const QString text = DecodeReplyBody(body, contentType);
    if (body.isEmpty() != text.isEmpty() && body.isEmpty())
        __builtin_trap(); // nothing decodes into something
    return 0;
}
