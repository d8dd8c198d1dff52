#include "translation/networkmodule.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

NetworkModule& LoadNetworkModule(const QString& path)
{
    // Loaded once a path and never unloaded: its objects live as long as the program.
    static QHash<QString, NetworkModule*> loaded;
    if (NetworkModule* module = loaded.value(path))
        return *module;
    const auto failed = [&path](const QString& why) {
        return TramlexError(
            QCoreApplication::translate("NetworkModule", "The program's network part (%1) could not be loaded: %2")
                .arg(QDir::toNativeSeparators(path), why));
    };
    if (!QFileInfo::exists(path)) // (the loader's own words would name a file it tried instead)
        throw failed(QCoreApplication::translate("NetworkModule", "the file is missing; install Tramlex again"));
    QLibrary library(path);
    if (!library.load())
        throw failed(library.errorString());
    const auto entry = reinterpret_cast<NetworkModuleEntry>(library.resolve(kNetworkModuleEntry));
    if (!entry)
        throw failed(library.errorString());
    NetworkModule* module = entry(TRAMLEX_VERSION);
    if (!module) {
        throw failed(QCoreApplication::translate("NetworkModule", "it belongs to another version of Tramlex than %1")
                         .arg(QStringLiteral(TRAMLEX_VERSION)));
    }
    loaded.insert(path, module);
    return *module;
}

NetworkModule& TheNetworkModule()
{
    return LoadNetworkModule(QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                             QStringLiteral(TRAMLEX_NETWORK_MODULE_FROM_BIN)));
}
