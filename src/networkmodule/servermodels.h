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
