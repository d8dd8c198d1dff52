#pragma once

#include "core/proxyaddress.h"
#include "translation/onlinesetup.h"

#include <QFuture>

struct OnlineEngineChoice;

// Translates "hello" from English into Chinese with the engine as entered (its secret
// set), through the proxy, on a worker thread; the future never throws.
QFuture<OnlineTestOutcome> TestOnlineEngine(const OnlineEngineChoice& choice, const ProxyAddress& proxy);
