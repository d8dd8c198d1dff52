#include "networkmodule/urlencode.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// "%XX" for every byte value as four UTF-16 units (the fourth a spare), so that each
// escape is one 8-byte store; the next escape overwrites the spare.
constexpr auto kEscapes = [] {
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    std::array<std::array<char16_t, 4>, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = {u'%', hex[b >> 4], hex[b & 0x0F], 0};
    return table;
}();
static_assert(sizeof(kEscapes[0]) == sizeof(std::uint64_t));

} // namespace

QString UrlEncode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    QString result(bytes.size() * 3 + 1, Qt::Uninitialized); // + the spare of the last store
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (const char c : bytes) {
        std::memcpy(out, kEscapes[static_cast<unsigned char>(c)].data(), sizeof(std::uint64_t));
        out += 3;
    }
    result.truncate(bytes.size() * 3);
    return result;
}
