#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The built-in service as its clients reach it: where it listens ("127.0.0.1:PORT") once
// it is ready, waiting up to timeoutMs (it starts when it does not run; throws
// TramlexError when it cannot), and the token its requests carry.
struct BuiltInServiceEndpoint
{
    std::function<QString(int timeoutMs)> ready;
    QByteArray token;
};
