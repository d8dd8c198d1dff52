#pragma once

#include <QString>

// Percent-encodes every UTF-8 byte of the text as "%XX" with upper-case hex digits;
// no character is left as it is (a blank is "%20", CR LF is "%0D%0A").
QString UrlEncode(const QString& text);
