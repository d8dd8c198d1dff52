#include "networkmodule/replycharset.h"

#include <QList>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

// Charset names come from the server. Only plain names go on to the converters: ICU
// reads option suffixes after a comma and package paths, iconv reads "//" suffixes.
bool isPlainCharsetName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.' || c == ':' || c == '+';
        if (!ok)
            return false;
    }
    return true;
}

// Pages labelled GB2312 are in practice GBK, its superset (browsers read them so):
// decoding them as GBK keeps every GB2312 character and the GBK ones too.
QByteArray effectiveCharset(const QByteArray& name)
{
    static const QList<QByteArray> gb2312Labels = {"gb2312", "csgb2312", "gb_2312-80", "euc-cn", "x-gbk"};
    const QByteArray lower = name.toLower();
    return gb2312Labels.contains(lower) ? QByteArrayLiteral("GBK") : name;
}

std::optional<QString> decodeWithIconv(const QByteArray& body, const QByteArray& charset)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    iconv_t cd = iconv_open("UTF-16LE", charset.constData());
#else
    iconv_t cd = iconv_open("UTF-16BE", charset.constData());
#endif
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    QString result;
    result.reserve(body.size());
    QByteArray chunk(16 * 1024, Qt::Uninitialized);
    const auto appendOutput = [&](const char* out) {
        result.append(reinterpret_cast<const QChar*>(chunk.constData()), (out - chunk.constData()) / 2);
    };
    char* in = const_cast<char*>(body.constData());
    size_t inLeft = static_cast<size_t>(body.size());
    while (inLeft > 0) {
        char* out = chunk.data();
        size_t outLeft = static_cast<size_t>(chunk.size());
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = rc == static_cast<size_t>(-1) ? errno : 0;
        appendOutput(out);
        if (error == EILSEQ || error == EINVAL) {
            // An invalid or cut-off sequence: mark it and go on after its first byte.
            result.append(QChar::ReplacementCharacter);
            ++in;
            --inLeft;
        } else if (error != 0 && error != E2BIG) {
            break;
        }
    }
    char* out = chunk.data();
    size_t outLeft = static_cast<size_t>(chunk.size());
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    appendOutput(out);
    iconv_close(cd);
    return result;
}

} // namespace

QByteArray CharsetOfContentType(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().compare("charset", Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

QString DecodeReplyBody(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray named = CharsetOfContentType(contentType);
    if (isPlainCharsetName(named)) {
        const QByteArray charset = effectiveCharset(named);
        // Stateless: a sequence cut off at the end of the body becomes U+FFFD too.
        QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(body);
        if (std::optional<QString> text = decodeWithIconv(body, charset))
            return *text;
    }
    return QString::fromLatin1(body);
}
