#include "translation/networkmodule.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why code in the file at path, or in its folder, could have been put there by another user
// (it would run as this one): not owned by this user or root, or writable by others (or by
// a group other than the user's own); empty when none. The file and folder that a link
// leads to are checked too.
QString ForeignWriters(const QString& path)
{
    const QFileInfo info(path);
    QStringList paths{path, info.absolutePath()};
    if (const QString target = info.canonicalFilePath(); !target.isEmpty() && target != info.absoluteFilePath())
        paths << target << QFileInfo(target).absolutePath();
    for (const QString& each : paths) {
        struct stat status
        {
        };
        if (::stat(QFile::encodeName(each).constData(), &status) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        const QString shown = QDir::toNativeSeparators(each);
        if (status.st_uid != ::geteuid() && status.st_uid != 0) {
            return QCoreApplication::translate("NetworkModule", "%1 belongs to another user, whose code it could be")
                .arg(shown);
        }
        if ((status.st_mode & S_IWOTH) != 0 || ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid())) {
            return QCoreApplication::translate("NetworkModule",
                                               "other users may change %1 (mode %2); make it writable by its owner "
                                               "only: chmod go-w")
                .arg(shown)
                .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace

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
    // Before any of its code runs (a library's constructors run as it loads).
    if (const QString why = ForeignWriters(path); !why.isEmpty())
        throw failed(why);
    QLibrary library(path);
    if (!library.load())
        throw failed(library.errorString());
    const auto entry = reinterpret_cast<NetworkModuleEntry>(library.resolve(kNetworkModuleEntry));
    if (!entry) {
        // (The loader's own words say only "Unknown error" here.)
        throw failed(QCoreApplication::translate("NetworkModule", "it has no entry point %1: it is not Tramlex's")
                         .arg(QLatin1String(kNetworkModuleEntry)));
    }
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
