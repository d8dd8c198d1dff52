#pragma once

#include <QString>
#include <QtGlobal>

// The one kind of proxy the program's settings know: an HTTP proxy with its credentials,
// or none (a direct connection) when its host is empty. A plain value, so that the
// settings, the control messages and the window carry it without Qt Network; the HTTP
// clients turn it into a QNetworkProxy (see NetworkProxyFor).
struct ProxyAddress
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;

    bool isSet() const { return !host.isEmpty(); }
    friend bool operator==(const ProxyAddress&, const ProxyAddress&) = default;
};
