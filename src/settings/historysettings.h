#pragma once

class IniFile;

// Section History of the settings file: whether translations are recorded (Record=true or
// false) and how many entries the history keeps (Limit).
inline constexpr char16_t kHistorySection[] = u"History";

struct HistorySettings
{
    static constexpr int kMaxLimit = 1000000;

    bool record = true;
    int limit = 10000;

    bool operator==(const HistorySettings&) const = default;
};

// A missing key, or a value this program does not read, gives the default. Record takes
// true/false (or 1/0), letter case aside; Limit a whole number from 1 to kMaxLimit.
HistorySettings ReadHistorySettings(const IniFile& ini);
