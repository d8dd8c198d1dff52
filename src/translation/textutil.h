#pragma once

#include <QString>

// Removes every leading and trailing character whose code is U+0020 or below.
// Unlike QString::trimmed() it keeps U+00A0 and U+3000 and strips U+0001..U+0008.
QString TrimControl(const QString& text);

// Pascal-style substring: 1-based start, a start below 1 counts as 1; a start past the
// end or a count of 0 or less gives an empty text; a count past the end stops there.
QString CopyText(const QString& text, qsizetype start1, qsizetype count);
