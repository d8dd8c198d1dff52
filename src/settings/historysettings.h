#pragma once

#include <QString>

class IniFile;

// Section History of the settings file: whether translations are recorded (Record=true or
// false) and how many entries the history keeps (Limit).
inline constexpr char16_t kHistorySection[] = u"History";

struct HistorySettings
{
    static constexpr int kMaxLimit = 1000000;

    bool record = true;
    int limit = 10000;       // 0: no limit, for a value that cannot be read
    QString unreadableLimit; // the value of a Limit that cannot be read, as the file has it

    bool operator==(const HistorySettings&) const = default;
};

// A missing key, or a value this program does not read, gives the default. Record takes
// true/false (or 1/0), letter case aside; Limit a whole number from 1 on, kMaxLimit at the
// most. A Limit that cannot be read ("50,000", "lots", 0) sets no limit rather than the
// default: a typo never removes entries the user meant to keep.
HistorySettings ReadHistorySettings(const IniFile& ini);
