#pragma once

#include "service/servicewire.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Why a token cannot be used (empty when it can): it must be non-empty printable ASCII
// without spaces, to travel in a header.
QString ServiceTokenProblem(const QByteArray& token);

// The token in a file, trimmed. The file must be a regular file owned by the user who
// runs the service (or root) that neither its group nor others may read or write;
// nullopt (with *error) otherwise, or when it holds no usable token.
std::optional<QByteArray> ReadServiceTokenFile(const QString& path, QString* error);

// A new token of 256 random bits, from the system's source.
QByteArray NewServiceToken();
