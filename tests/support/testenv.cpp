#include "testenv.h"

#include "settings/settingsfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

void IsolateUserFolders()
{
    static QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    qunsetenv("all_proxy");
    qunsetenv("ALL_PROXY");
    qputenv("no_proxy", "127.0.0.1,localhost");
}

void WriteSettingsFile(const QByteArray& content)
{
    QDir().mkpath(SettingsDirPath());
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test settings file");
    file.write(content);
}

QByteArray ServicesSection(const QString& jsonHost, const QString& webFormHost, int timeoutMs)
{
    return "[Services]\nJsonServiceHost=" + jsonHost.toUtf8() + "\nWebFormHost=" + webFormHost.toUtf8() +
           "\nRequestTimeoutMs=" + QByteArray::number(timeoutMs) + "\n";
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList ConfigFilesContaining(const QByteArray& text)
{
    QStringList found;
    QDirIterator it(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (ReadBytes(path).contains(text))
            found.append(path);
    }
    return found;
}

quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1");
    return probe.serverPort();
}

QString ClosedLoopbackHostAndPort()
{
    return QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort());
}
