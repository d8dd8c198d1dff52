#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Points the user's configuration, data and cache folders at a private temporary
// folder, so that no test reads or writes the developer's own settings. Call it before
// the application object exists (a test class's static initMain()).
void IsolateUserFolders();

// Writes the settings file the program reads, with the given content.
void WriteSettingsFile(const QByteArray& content);

// A [Services] section that points both services at host with a short deadline.
QByteArray ServicesSection(const QString& jsonHost, const QString& webFormHost, int timeoutMs = 1500);

// Writes a file whole; a test fails when it cannot.
void WriteBytes(const QString& path, const QByteArray& bytes);

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Every file under the (private) configuration folder that contains the text.
QStringList ConfigFilesContaining(const QByteArray& text);

// A port on 127.0.0.1 where nothing listens (it did a moment ago): a connection to it is
// refused.
quint16 ClosedLoopbackPort();

// The same as "127.0.0.1:port".
QString ClosedLoopbackHostAndPort();
