#include "core/textfile.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString NormaliseLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Qt's UTF-16 decoder passes unpaired surrogates through; the text then holds code units
// that no encoding can write back. They become U+FFFD, as invalid UTF-8 does.
void ReplaceUnpairedSurrogates(QString& text)
{
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else if (QChar::isSurrogate(units[i]))
            units[i] = QChar::ReplacementCharacter;
    }
}

// Decodes with Qt's own converter; a mark that follows the one already removed is text.
QString DecodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (encoding != QStringConverter::Utf8)
        ReplaceUnpairedSurrogates(text);
    return text;
}

std::optional<QString> DecodeStrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Decodes with glibc's iconv and gives up at the first byte sequence that is not valid in
// the charset, or that ends the file unfinished. Qt has no converter of its own for these
// legacy charsets without ICU; iconv has them in every glibc.
std::optional<QString> DecodeStrictIconv(QByteArrayView bytes, const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);

    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data()); // iconv's interface; the input is not written
    size_t inLeft = static_cast<size_t>(bytes.size());
    size_t written = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        size_t outLeft = static_cast<size_t>(out.size()) - written;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = static_cast<size_t>(outPtr - out.data());
        if (result != static_cast<size_t>(-1))
            break;
        if (errno != E2BIG)
            return std::nullopt; // EILSEQ: not this charset; EINVAL: cut off at the end
        out.resize(out.size() * 2);
    }
    out.truncate(static_cast<qsizetype>(written));
    return QString::fromUtf8(out);
}

// uchardet's verdict on the text's charset, in upper case; empty when it has none.
QByteArray GuessCharset(QByteArrayView bytes)
{
    // A sample is enough to judge, and keeps large files quick.
    constexpr qsizetype kSample = 256 * 1024;
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), kSample));
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    uchardet_handle_data(detector, sample.data(), static_cast<size_t>(sample.size()));
    uchardet_data_end(detector);
    QByteArray charset = QByteArray(uchardet_get_charset(detector)).toUpper();
    uchardet_delete(detector);
    return charset;
}

struct Candidate
{
    TextEncoding encoding;
    const char* iconvName;
    std::vector<QByteArray> guessedAs; // uchardet's names for texts of this charset
};

DecodedText DecodeLegacy(QByteArrayView bytes)
{
    static const std::vector<Candidate> kCandidates{
        {TextEncoding::Gb18030, "GB18030", {"GB18030", "GB2312", "GBK"}},
        {TextEncoding::Big5, "BIG5", {"BIG5"}},
    };
    // Nearly every Big5 text also decodes as GB18030: the detector chooses among the
    // candidates that decode. On short texts it names unrelated charsets (KOI8-R,
    // ISO-8859-7), never the wrong one of these two; then the first that decodes stands.
    // Asking it first (it reads a sample) lets the text be decoded once: the candidate it
    // names when that one decodes, else the first of the others that does.
    const QByteArray guess = GuessCharset(bytes);
    std::vector<const Candidate*> order;
    for (const Candidate& candidate : kCandidates) {
        if (std::find(candidate.guessedAs.begin(), candidate.guessedAs.end(), guess) != candidate.guessedAs.end())
            order.insert(order.begin(), &candidate);
        else
            order.push_back(&candidate);
    }
    for (const Candidate* candidate : order) {
        if (std::optional<QString> text = DecodeStrictIconv(bytes, candidate->iconvName))
            return {std::move(*text), candidate->encoding};
    }
    return {QString::fromLatin1(bytes.data(), bytes.size()), TextEncoding::Latin1};
}

} // namespace

DecodedText DecodeTextFile(QByteArrayView bytes)
{
    DecodedText decoded;
    if (bytes.startsWith("\xFF\xFE")) {
        decoded = {DecodeUnicode(bytes.sliced(2), QStringConverter::Utf16LE), TextEncoding::Utf16LE};
    } else if (bytes.startsWith("\xFE\xFF")) {
        decoded = {DecodeUnicode(bytes.sliced(2), QStringConverter::Utf16BE), TextEncoding::Utf16BE};
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        decoded = {DecodeUnicode(bytes.sliced(3), QStringConverter::Utf8), TextEncoding::Utf8Bom};
    } else if (std::optional<QString> utf8 = DecodeStrictUtf8(bytes)) {
        decoded = {std::move(*utf8), TextEncoding::Utf8};
    } else {
        decoded = DecodeLegacy(bytes);
    }
    decoded.text = NormaliseLineBreaks(std::move(decoded.text));
    return decoded;
}

QByteArray EncodeTextFile(const QString& text)
{
    QString lines = NormaliseLineBreaks(text);
    lines.replace(u'\n', QStringLiteral("\r\n"));
    return lines.toUtf8();
}

QString ReadTextFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw TramlexError(QCoreApplication::translate("TextFile", "Cannot open %1: it is a folder, not a file.")
                               .arg(ShownPath(path)));
    if (info.exists() && !info.isFile()) // a pipe or a device would block or never end
        throw TramlexError(
            QCoreApplication::translate("TextFile", "Cannot open %1: it is not a regular file.").arg(ShownPath(path)));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TramlexError(
            QCoreApplication::translate("TextFile", "Cannot open %1: %2").arg(ShownPath(path), file.errorString()));
    const auto tooLarge = [&](qint64 size) {
        const QLocale locale;
        return TramlexError(
            QCoreApplication::translate("TextFile",
                                        "Cannot load %1: the file is %2 (%3 bytes); a text pane takes files up to %4.")
                .arg(ShownPath(path), locale.formattedDataSize(size), locale.toString(size),
                     locale.formattedDataSize(kMaxTextFileBytes)));
    };
    if (file.size() > kMaxTextFileBytes)
        throw tooLarge(file.size());
    const QByteArray bytes = file.read(kMaxTextFileBytes + 1); // the file may grow meanwhile
    if (bytes.size() > kMaxTextFileBytes)
        throw tooLarge(bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw TramlexError(
            QCoreApplication::translate("TextFile", "Cannot read %1: %2").arg(ShownPath(path), file.errorString()));
    return DecodeTextFile(bytes).text;
}

void WriteTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    const QByteArray bytes = EncodeTextFile(text);
    // Unbuffered: commit() looks only at errors of write() itself, and an error met while
    // flushing a buffer (a full disk) would replace the file with an empty one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        throw TramlexError(
            QCoreApplication::translate("TextFile", "Cannot save %1: %2").arg(ShownPath(path), file.errorString()));
}
