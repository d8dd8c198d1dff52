#include "settings/systemproxy.h"

#include <QFile>

namespace {

QString& EnvironmentFilePath()
{
    static QString path = QStringLiteral("/etc/environment");
    return path;
}

// The value of one NAME=value line of a pam_env style file ("export " and quotes
// allowed), or an empty text.
QString EnvironmentFileValue(const QByteArray& content, const QByteArray& name)
{
    const QList<QByteArray> lines = content.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith("export "))
            line = line.mid(7).trimmed();
        if (!line.startsWith(QByteArray(name + '=')))
            continue;
        QByteArray value = line.mid(name.size() + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

} // namespace

QString ReduceProxyAddress(const QString& address)
{
    QString rest = address.trimmed();
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0)
        rest.truncate(slash);
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0)
        rest = rest.mid(at + 1);
    return rest;
}

QString UserSystemProxy()
{
    QString value = qEnvironmentVariable("http_proxy");
    if (value.trimmed().isEmpty())
        value = qEnvironmentVariable("HTTP_PROXY");
    return ReduceProxyAddress(value);
}

QString MachineSystemProxy(const QString& environmentFile)
{
    QFile file(environmentFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SystemProxyFromEnvironmentFile(file.read(1 << 20));
}

QString SystemProxyFromEnvironmentFile(const QByteArray& content)
{
    QString value = EnvironmentFileValue(content, "http_proxy");
    if (value.trimmed().isEmpty())
        value = EnvironmentFileValue(content, "HTTP_PROXY");
    return ReduceProxyAddress(value);
}

ServerAndPort SplitSystemProxy(const QString& hostAndPort)
{
    const qsizetype colon = hostAndPort.indexOf(u':');
    if (colon < 0)
        return {hostAndPort, QString()};
    return {hostAndPort.left(colon), hostAndPort.mid(colon + 1, 20)};
}

QString MachineSystemProxy()
{
    return MachineSystemProxy(MachineEnvironmentFile());
}

QString MachineEnvironmentFile()
{
    return EnvironmentFilePath();
}

void SetMachineEnvironmentFile(const QString& path)
{
    EnvironmentFilePath() = path;
}
