#include "service/onlineenginesettings.h"

QUrl BaseAddressOf(const OnlineEngineSettings& settings, const QString& secret)
{
    switch (settings.kind) {
    case OnlineEngineKind::MyMemory:
        return settings.address.isEmpty() ? QUrl(QStringLiteral("https://api.mymemory.translated.net"))
                                          : settings.address;
    case OnlineEngineKind::DeepL:
        // Keys of the free API end in ":fx".
        if (secret.trimmed().endsWith(QLatin1String(":fx"))) {
            return settings.freeAddress.isEmpty() ? QUrl(QStringLiteral("https://api-free.deepl.com"))
                                                  : settings.freeAddress;
        }
        return settings.address.isEmpty() ? QUrl(QStringLiteral("https://api.deepl.com")) : settings.address;
    case OnlineEngineKind::Baidu:
        return settings.address.isEmpty() ? QUrl(QStringLiteral("https://fanyi-api.baidu.com")) : settings.address;
    case OnlineEngineKind::LibreTranslate:
    case OnlineEngineKind::None:
        break;
    }
    return settings.address;
}
