// Whatever a client sends as a request's head, cut where the service cuts it (an input
// without a blank line is read whole), through the parser the service reads heads with.
// A head is accepted, refused for its token, or refused with one of the statuses the
// service knows; what is accepted is a request the service can answer.
#include "service/requesthead.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kToken[] = "fuzz";

bool knownRefusal(int status)
{
    for (const int known : {400, 411, 413, 414, 431, 505}) {
        if (status == known)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = HeadEnd(input, 0);
    if (end == 0 || end > input.size() || (end > 0 && input[end - 1] != '\n'))
        __builtin_trap(); // a head ends just past its blank line
    const HeadLimits limits{1024, 1024, 1 << 20};
    const RequestHead head = ParseRequestHead(end < 0 ? input : input.first(end), limits, kToken);
    switch (head.verdict) {
    case RequestHead::Verdict::Refused:
        if (!knownRefusal(head.status) || head.reason.isEmpty() || head.reason.contains('\n') ||
            head.reason.contains('\r'))
            __builtin_trap();
        break;
    case RequestHead::Verdict::TokenRefused:
        if (head.status != 403)
            __builtin_trap();
        break;
    case RequestHead::Verdict::Accepted:
        if (head.method.isEmpty() || head.method.contains(' ') || !input.contains(kToken))
            __builtin_trap();
        if (!head.path.startsWith(u'/') && head.path != QLatin1String("*"))
            __builtin_trap(); // only an origin-form target, or "*", is taken
        if (head.bodyBytes < 0 || head.bodyBytes > limits.maxBodyBytes || (head.http10 && head.expectsContinue))
            __builtin_trap();
        break;
    }
    return 0;
}
