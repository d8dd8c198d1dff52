#pragma once

#include "core/proxyaddress.h"
#include "translation/onlinesetup.h"

#include <QFuture>

struct OnlineEngineChoice;

// Asks a model server, as entered (its key set), which models it has (GET {address}/models),
// through the proxy, on a worker thread; the future never throws. The models come sorted
// for a list to choose from; why a server could not say is worded as a translation's
// refusal is (in the interface language), or in the service's own words where such a
// refusal would speak of a translation.
QFuture<ServerModelsOutcome> ListServerModels(const OnlineEngineChoice& choice, const ProxyAddress& proxy);

// Asks each place on loopback (others are skipped, never asked) for its models, straight
// (no proxy), within timeoutMs each, on a worker thread: the servers that list a model
// that can translate, in the order of places, each with the first such model it lists
// (embedding models cannot). The future never throws.
QFuture<QList<LocalModelServer>> FindLocalModelServers(const QList<LocalModelServer>& places, int timeoutMs);
