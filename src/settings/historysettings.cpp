#include "settings/historysettings.h"

#include "settings/inifile.h"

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
        const int value = ParseProfileInt(*limit, 0);
        if (value >= 1 && value <= HistorySettings::kMaxLimit)
            settings.limit = value;
    }
    return settings;
}
