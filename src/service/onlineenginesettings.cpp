#include "service/onlineenginesettings.h"

QUrl BaseAddressOf(const OnlineEngineSettings& settings, const QString& secret)
{
    const OnlineEngineType* type = OnlineEngineTypeOf(settings.kind);
    if (!type || type->documentedAddress.isEmpty())
        return settings.address;
    if (!type->freeKeySuffix.isEmpty() && secret.trimmed().endsWith(type->freeKeySuffix))
        return settings.freeAddress.isEmpty() ? QUrl(type->freeAddress) : settings.freeAddress;
    return settings.address.isEmpty() ? QUrl(type->documentedAddress) : settings.address;
}
