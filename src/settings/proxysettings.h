#pragma once

#include "core/proxyaddress.h"

#include <QString>

#include <optional>

class IniFile;

// The proxy for the web-form requests: section ProxyInfo of the settings file, and its
// application to the web-form HTTP client.
inline constexpr char16_t kProxySection[] = u"ProxyInfo";

// The section as read at start-up. Whatever is missing or does not convert takes its
// default: off, empty, port 0.
struct StoredProxy
{
    bool isProxy = false;
    bool isIeProxy = false;
    QString server;
    int port = 0;
    QString userName;
    // The password is either kept in the desktop's keyring, named by a marker in the
    // file, or (in a file written by hand or by an older version) in clear.
    std::optional<QString> keyringEntry;
    QString clearPassword;
};

StoredProxy ReadProxySection(const IniFile& ini);

// What the proxy dialog stores: its texts as typed, trimmed, the port not yet converted.
struct ProxyInput
{
    bool isProxy = false;
    bool isIeProxy = false;
    QString server;
    QString port;
    QString userName;
    QString password;
};

// Stores the section in the settings file at path, the password in the keyring (see
// EditSettingsFile and SettingsEdit::setSecret): either both succeed or nothing changes,
// and a failure throws TramlexError. The keyring is used only for a password that is not
// empty, and to delete the entry of a password that is replaced or cleared.
void WriteProxySettings(const QString& path, const ProxyInput& input);

// The proxy the web-form client uses: an HTTP proxy with its credentials when switched on
// with a server, else a direct connection. A port outside 1..65535 goes on as 0, so the
// request fails and names the proxy rather than reaching some other port.
ProxyAddress ProxyFor(bool isProxy, const QString& server, int port, const QString& userName, const QString& password);
