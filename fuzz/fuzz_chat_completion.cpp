// A model server's chat completion response, streamed or whole, read as the engine reads
// it: all at once and in pieces (their size taken from the first byte) give the same
// translation, the same end and the same error, and the parts handed out are never empty
// and join to the translation. The list of models is read from the same bytes.
#include "service/chatcompletion.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

struct Read
{
    QString text;
    QStringList parts;
    bool ended = false;
    QString finishReason;
    bool error = false;
};

Read readInPieces(const QByteArray& body, qsizetype pieceSize)
{
    Read read;
    ChatCompletionReader reader;
    const PartSink onPart = [&read](const QString& part) { read.parts.append(part); };
    for (qsizetype at = 0; at < body.size(); at += pieceSize) {
        if (!reader.add(QByteArrayView(body).sliced(at, std::min(pieceSize, body.size() - at)), onPart))
            break;
    }
    reader.finish(onPart);
    read.text = reader.text();
    read.ended = reader.ended();
    read.finishReason = reader.finishReason();
    read.error = reader.error().has_value();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Read whole = readInPieces(body, std::max<qsizetype>(1, body.size()));
    const Read pieces = readInPieces(body, size > 0 ? data[0] % 16 + 1 : 1);
    for (const Read* read : {&whole, &pieces}) {
        if (read->parts.join(QString()) != read->text || read->parts.contains(QString()))
            __builtin_trap();
    }
    if (whole.text != pieces.text || whole.ended != pieces.ended || whole.finishReason != pieces.finishReason ||
        whole.error != pieces.error)
        __builtin_trap();
    if (const std::optional<QStringList> models = ModelIds(body))
        (void)models->size();
    return 0;
}
