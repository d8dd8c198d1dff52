#pragma once

#include "core/proxyaddress.h"
#include "core/replysizelimit.h"
#include "service/onlineengines.h"

#include <QString>
#include <QUrl>

// Which online engine the service uses and how to reach it. The owner of the service
// fills it in; the service reads no settings of its own.
struct OnlineEngineSettings
{
    OnlineEngineKind kind = OnlineEngineKind::None;
    QUrl address;          // base address; empty: the engine's documented endpoint (LibreTranslate has none: required)
    QUrl freeAddress;      // the free API's base address, for an engine that has one; empty: its documented one
    QString account;       // what the engine's row asks for: MyMemory's e-mail (sent as de=), Baidu's APP ID
    QString model;         // the model that translates, for a model server
    QString secret;        // what the engine's row asks for: an API key, DeepL's auth key, Baidu's secret
    ProxyAddress proxy;    // none: straight to the server
    int timeoutMs = 30000; // overall deadline of one translation
    qint64 maxReplyBytes = kMaxReplyBytes; // the most one reply may hold
};

// The base address requests go to with these settings and this secret: the address set,
// else the engine's documented endpoint (its free API's for a secret that says so, such as
// DeepL's keys ending in ":fx").
// Empty for a LibreTranslate-compatible server without an address.
QUrl BaseAddressOf(const OnlineEngineSettings& settings, const QString& secret);
