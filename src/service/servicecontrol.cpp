#include "service/servicecontrol.h"

#include "service/onlineengines.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace {

const QString kOffline = QStringLiteral("none");

QString nameOf(OnlineEngineKind kind)
{
    const OnlineEngineType* type = OnlineEngineTypeOf(kind);
    return type ? QString(type->id) : kOffline;
}

std::optional<OnlineEngineKind> kindNamed(const QString& name)
{
    if (name == kOffline)
        return OnlineEngineKind::None;
    if (const OnlineEngineType* type = OnlineEngineTypeNamed(name))
        return type->kind;
    return std::nullopt;
}

QJsonObject proxyObject(const ProxyAddress& proxy)
{
    // The online engine goes straight to its server or through an HTTP proxy: the
    // program's proxy settings know no other kind.
    if (!proxy.isSet())
        return {{QStringLiteral("type"), QStringLiteral("none")}};
    return {{QStringLiteral("type"), QStringLiteral("http")},
            {QStringLiteral("host"), proxy.host},
            {QStringLiteral("port"), proxy.port},
            {QStringLiteral("user"), proxy.user},
            {QStringLiteral("password"), proxy.password}};
}

std::optional<ProxyAddress> proxyFrom(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == u"none")
        return ProxyAddress{};
    const int port = object.value(QStringLiteral("port")).toInt(-1);
    const QString host = object.value(QStringLiteral("host")).toString();
    if (type != u"http" || host.isEmpty() || port < 1 || port > 65535)
        return std::nullopt;
    return ProxyAddress{host, static_cast<quint16>(port), object.value(QStringLiteral("user")).toString(),
                        object.value(QStringLiteral("password")).toString()};
}

QUrl urlFrom(const QJsonObject& object, const QString& key)
{
    const QString text = object.value(key).toString();
    return text.isEmpty() ? QUrl() : QUrl(text);
}

} // namespace

QByteArray ServiceControlMessage::toLine() const
{
    QJsonObject object;
    switch (kind) {
    case Kind::Token:
        object.insert(QStringLiteral("token"), QString::fromLatin1(token));
        break;
    case Kind::OnlineEngine:
        object.insert(QStringLiteral("online"),
                      QJsonObject{{QStringLiteral("kind"), nameOf(online.kind)},
                                  {QStringLiteral("address"), online.address.toString()},
                                  {QStringLiteral("freeAddress"), online.freeAddress.toString()},
                                  {QStringLiteral("account"), online.account},
                                  {QStringLiteral("model"), online.model},
                                  {QStringLiteral("secret"), online.secret},
                                  {QStringLiteral("secretExpected"), secretExpected},
                                  {QStringLiteral("proxy"), proxyObject(online.proxy)},
                                  {QStringLiteral("timeoutMs"), online.timeoutMs}});
        break;
    case Kind::Secret:
        object.insert(QStringLiteral("secret"), secret);
        break;
    case Kind::Proxy:
        object.insert(QStringLiteral("proxy"), proxyObject(proxy));
        break;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ServiceControlMessage> ServiceControlMessage::fromLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || document.object().size() != 1)
        return std::nullopt;
    const QJsonObject object = document.object();
    const QString key = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    ServiceControlMessage message;
    if (key == u"token" && value.isString()) {
        message.kind = Kind::Token;
        message.token = value.toString().toLatin1();
        return message;
    }
    if (key == u"secret" && value.isString()) {
        message.kind = Kind::Secret;
        message.secret = value.toString();
        return message;
    }
    if (key == u"proxy") {
        const std::optional<ProxyAddress> proxy = proxyFrom(value);
        if (!proxy)
            return std::nullopt;
        message.kind = Kind::Proxy;
        message.proxy = *proxy;
        return message;
    }
    if (key == u"online" && value.isObject()) {
        const QJsonObject online = value.toObject();
        const std::optional<OnlineEngineKind> kind = kindNamed(online.value(QStringLiteral("kind")).toString());
        const std::optional<ProxyAddress> proxy = proxyFrom(online.value(QStringLiteral("proxy")));
        const int timeoutMs = online.value(QStringLiteral("timeoutMs")).toInt(0);
        if (!kind || !proxy || timeoutMs <= 0)
            return std::nullopt;
        message.kind = Kind::OnlineEngine;
        message.online.kind = *kind;
        message.online.address = urlFrom(online, QStringLiteral("address"));
        message.online.freeAddress = urlFrom(online, QStringLiteral("freeAddress"));
        message.online.account = online.value(QStringLiteral("account")).toString();
        message.online.model = online.value(QStringLiteral("model")).toString();
        message.online.secret = online.value(QStringLiteral("secret")).toString();
        message.online.proxy = *proxy;
        message.online.timeoutMs = timeoutMs;
        message.secretExpected = online.value(QStringLiteral("secretExpected")).toBool();
        return message;
    }
    return std::nullopt;
}

ServiceControlMessage ServiceControlMessage::tokenMessage(const QByteArray& token)
{
    ServiceControlMessage message;
    message.kind = Kind::Token;
    message.token = token;
    return message;
}

ServiceControlMessage ServiceControlMessage::onlineEngineMessage(const OnlineEngineSettings& online,
                                                                 bool secretExpected)
{
    ServiceControlMessage message;
    message.kind = Kind::OnlineEngine;
    message.online = online;
    message.secretExpected = secretExpected;
    return message;
}

ServiceControlMessage ServiceControlMessage::secretMessage(const QString& secret)
{
    ServiceControlMessage message;
    message.kind = Kind::Secret;
    message.secret = secret;
    return message;
}

ServiceControlMessage ServiceControlMessage::proxyMessage(const ProxyAddress& proxy)
{
    ServiceControlMessage message;
    message.kind = Kind::Proxy;
    message.proxy = proxy;
    return message;
}

namespace {
constexpr char kListeningPrefix[] = "Listening on ";
}

QByteArray ServiceListeningLine(const QString& hostAndPort)
{
    return QByteArray(kListeningPrefix) + hostAndPort.toLatin1() + '\n';
}

QString ServiceAddressFromLine(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(kListeningPrefix))
        return {};
    return QString::fromLatin1(trimmed.mid(std::size(kListeningPrefix) - 1));
}
