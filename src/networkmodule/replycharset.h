#pragma once

#include <QByteArray>
#include <QString>

// The charset a Content-Type value names ("text/html; charset=GB2312" gives "GB2312"),
// without quotes; empty when it names none.
QByteArray CharsetOfContentType(const QByteArray& contentType);

// Decodes a reply body by the charset its Content-Type names. Qt's decoders come first,
// then the C library's iconv for the code pages Qt lacks. A body that names no charset,
// one that neither knows, or a name that is not a plain charset name is read byte by
// byte as ISO-8859-1. Bytes that are not valid in the named charset become U+FFFD.
QString DecodeReplyBody(const QByteArray& body, const QByteArray& contentType);
