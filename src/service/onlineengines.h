#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <span>

// The online engines this program knows. Adding one takes a kind here, its row in
// onlineengines.cpp, its own engine class (made by CreateOnlineEngine, onlineengine.cpp)
// and its page in the translation services dialog. The table holds no code of the engines:
// the window reads it, and must start without Qt Network, which the engines bring.
enum class OnlineEngineKind
{
    None, // offline only
    LibreTranslate,
    MyMemory,
    DeepL,
    Baidu,
    ModelServer, // a large language model behind the OpenAI-compatible chat completions API
};

// One online engine: how everything from the settings file to the service's replies
// names it, what the user gives for it and where it is.
struct OnlineEngineType
{
    // Whether the user gives a value, and whether the engine works without it.
    enum class Need
    {
        None,
        Optional,
        Required,
    };

    OnlineEngineKind kind;
    // How key OnlineEngine of section Services, the service's control lines and its
    // replies name the engine.
    QLatin1String id;
    // How messages name it, in English; the interface shows it translated (context
    // OnlineSetup). An engine without a documented address is named by the address it
    // is given, which takes the place of %1.
    const char* name;

    // What the user gives besides the address: an account (an e-mail, an APP ID), the
    // model that translates, and a secret (a key). The address is needed, and shown in the
    // dialog, exactly when the engine has no documented one.
    Need account;
    Need model;
    Need secret;
    // What the dialog asks for when a needed value is missing (context OnlineSetup).
    const char* enterAddress;
    const char* enterAccount;
    const char* enterModel;
    const char* enterSecret;

    // The keys of section Services that hold its values (empty where it has none), and
    // the keyring entry its secret takes; stored files rely on them.
    QLatin1String addressKey;
    QLatin1String freeAddressKey;
    QLatin1String accountKey;
    QLatin1String modelKey;
    QLatin1String secretKey;
    QLatin1String keyringEntry;

    // Its documented base address (empty: none, the user gives it), and the one of its
    // free API, which a secret ending in freeKeySuffix uses.
    QLatin1String documentedAddress;
    QLatin1String freeAddress;
    QLatin1String freeKeySuffix;

    bool namedByAddress() const { return documentedAddress.isEmpty(); }
};

// The most characters one request to a model server carries: a longer text goes in pieces
// (the dialog says so). Small enough for a small model's context with its answer, large
// enough for a few paragraphs to keep their context.
inline constexpr int kModelServerPieceChars = 2000;

// Every row, in the order the dialog lists them.
std::span<const OnlineEngineType> OnlineEngineTypes();
// The row of a kind, or of an id; nullptr for None, "none" and an id this program does
// not know.
const OnlineEngineType* OnlineEngineTypeOf(OnlineEngineKind kind);
const OnlineEngineType* OnlineEngineTypeNamed(QStringView id);
