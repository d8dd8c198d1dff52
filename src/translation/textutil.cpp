/*
 * Cuts substrings out by index, with the start settled before the mid() call that copies.
 */
#include "translation/textutil.h"

QString TrimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString CopyText(const QString& text, qsizetype start1, qsizetype count)
{
    if (start1 < 1)
        start1 = 1;
    if (start1 > text.size() || count <= 0)
        return {};
    // Turns the 1-based start into a 0-based one: CopyText("abcdef", 2, 3) gives "bcd".
    return text.mid(start1 - 1, count);
}
