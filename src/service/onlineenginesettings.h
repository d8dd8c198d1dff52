#pragma once

#include "core/proxyaddress.h"
#include "core/replysizelimit.h"

#include <QString>
#include <QUrl>

enum class OnlineEngineKind
{
    None,
    LibreTranslate,
    MyMemory,
    DeepL,
    Baidu,
};

// Which online engine the service uses and how to reach it. The owner of the service
// fills it in; the service reads no settings of its own.
struct OnlineEngineSettings
{
    OnlineEngineKind kind = OnlineEngineKind::None;
    QUrl address;          // base address; empty: the engine's documented endpoint (LibreTranslate has none: required)
    QUrl freeAddress;      // DeepL only: the free API's base address; empty: its documented one
    QString account;       // MyMemory: the e-mail (optional, sent as de=); Baidu: the APP ID
    QString secret;        // LibreTranslate: API key (optional); DeepL: the auth key; Baidu: the secret
    ProxyAddress proxy;    // none: straight to the server
    int timeoutMs = 30000; // overall deadline of one translation
    qint64 maxReplyBytes = kMaxReplyBytes; // the most one reply may hold
};

// The base address requests go to with these settings and this secret: the address set,
// else the engine's documented endpoint (DeepL's free API for a key ending in ":fx").
// Empty for a LibreTranslate-compatible server without an address.
QUrl BaseAddressOf(const OnlineEngineSettings& settings, const QString& secret);
