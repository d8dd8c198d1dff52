#include "settings/historysettings.h"

#include "settings/inifile.h"

#include <algorithm>

HistorySettings ReadHistorySettings(const IniFile& ini)
{
    const QString section = QString::fromUtf16(kHistorySection);
    HistorySettings settings;
    if (const auto record = ini.value(section, QStringLiteral("Record"))) {
        const QString value = record->trimmed();
        if (value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1")
            settings.record = true;
        else if (value.compare(u"false", Qt::CaseInsensitive) == 0 || value == u"0")
            settings.record = false;
    }
    if (const auto limit = ini.value(section, QStringLiteral("Limit"))) {
        const QString text = limit->trimmed();
        bool whole = false;
        const qlonglong number = text.toLongLong(&whole);
        const int value = whole ? int(std::clamp<qlonglong>(number, 0, HistorySettings::kMaxLimit))
                                : ParseProfileInt(text, 0); // ("$10", as the other numbers of the file)
        if (value >= 1) {
            settings.limit = value;
        } else {
            settings.limit = 0;
            settings.unreadableLimit = text;
        }
    }
    return settings;
}
