#pragma once

#include <QString>

// The service speaks English, like a remote one: its reasons travel in its replies and
// in HTTP reason phrases, which carry Latin-1 only. english() marks such a text.
inline QString english(const char* latin1)
{
    return QString::fromLatin1(latin1);
}
