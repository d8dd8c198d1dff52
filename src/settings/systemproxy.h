#pragma once

#include <QString>

// The system's HTTP proxy as one "host:port" text, empty when there is none.
//
// Per user: the http_proxy environment variable, else HTTP_PROXY. Machine-wide: the
// http_proxy (else HTTP_PROXY) line of /etc/environment.
QString UserSystemProxy();
QString MachineSystemProxy(const QString& environmentFile);
QString MachineSystemProxy();

// The proxy named by the content of a pam_env style environment file.
QString SystemProxyFromEnvironmentFile(const QByteArray& content);

// The machine-wide environment file: /etc/environment unless set otherwise.
QString MachineEnvironmentFile();
void SetMachineEnvironmentFile(const QString& path);

// A proxy address as the environment gives it ("http://user:pw@host:3128/") reduced
// to "host:3128": scheme, credentials and path dropped. Blanks around it are removed.
QString ReduceProxyAddress(const QString& address);

// The server and port boxes' texts for a "host:port" text: the host before the first
// ":", and at most 20 characters after it. A text without ":" is a host alone.
struct ServerAndPort
{
    QString server;
    QString port;
};
ServerAndPort SplitSystemProxy(const QString& hostAndPort);
