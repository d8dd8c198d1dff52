// Any page a web-form reply may carry -> the translation a user sees, or a clear error.
#include "core/errors.h"
#include "networkmodule/resultpage.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // the renderer lays text out with fonts
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The rewrite alone, on any markup: it never loses a character it does not replace.
    const QString rewritten = RewriteResultLines(page);
    if (!page.contains(u'<') && rewritten != page)
        __builtin_trap();
    try {
        const QString text = ExtractPageResult(page);
        (void)text.size();
    } catch (const TramlexError& e) {
        if (e.message().isEmpty())
            __builtin_trap();
    }
    return 0;
}
