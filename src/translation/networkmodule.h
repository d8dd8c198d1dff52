#pragma once

#include "core/modalwait.h"
#include "core/proxyaddress.h"
#include "languages/direction.h"
#include "service/dictionaryentry.h"
#include "settings/settingsfile.h"
#include "translation/builtinendpoint.h"
#include "translation/onlinesetup.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// Everything the program does over the network lives in a module of its own
// (tramlex-network.so), loaded the first time it is needed: the window's process does not
// map Qt Network and the libraries it brings (Kerberos, libproxy, ...) before the user
// translates, tests an online engine or starts without a session bus. The window reaches
// it only through these interfaces; values cross, and TramlexError is thrown across.

// What the window does with an answer that comes in parts (a model's, as it writes it):
// onPart gets each piece in order as it arrives, on the window's thread; the stopper lets
// the user end the wait, which then throws AnswerStopped (the pieces that came stay with
// the window). Only the built-in service answers in parts; the others answer whole.
struct AnswerStream
{
    std::function<void(const QString& part)> onPart;
    WaitStopper* stopper = nullptr;
};

// The clients of the two translation services, as TranslationClient describes them.
class TranslationRequests
{
public:
    virtual ~TranslationRequests() = default;
    // The text translated, or TramlexError; stream: see AnswerStream.
    virtual QString translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                              const AnswerStream* stream = nullptr) = 0;
    // The language code the JSON service reports for the text, or an empty text.
    virtual QString DetectLanguage(const QString& text) = 0;
    // Who answered the last translation (see TranslationClient::lastAnswer).
    virtual QString lastAnswer() const = 0;
    // The dictionary entry of the last translation, in parts (see TranslationClient::lastEntry).
    virtual std::optional<DictionaryEntry> lastEntry() const = 0;
    // The direction of the last translation (see TranslationClient::lastDirection).
    virtual Direction lastDirection() const = 0;
    // The program's own proxy for the web form's requests, from the next one on.
    virtual void setWebFormProxy(const ProxyAddress& proxy) = 0;
};

class NetworkModule
{
public:
    // builtIn: the built-in service, for the services the settings leave unnamed.
    virtual std::unique_ptr<TranslationRequests> translationRequests(ServiceSettings settings,
                                                                     std::optional<BuiltInServiceEndpoint> builtIn,
                                                                     const ProxyAddress& webFormProxy) = 0;
    // See TestOnlineEngine.
    virtual QFuture<OnlineTestOutcome> testOnlineEngine(const OnlineEngineChoice& choice,
                                                        const ProxyAddress& proxy) = 0;
    // See ListServerModels.
    virtual QFuture<ServerModelsOutcome> listServerModels(const OnlineEngineChoice& choice,
                                                          const ProxyAddress& proxy) = 0;
    // See FindLocalModelServers.
    virtual QFuture<QList<LocalModelServer>> findLocalModelServers(const QList<LocalModelServer>& places,
                                                                   int timeoutMs) = 0;

    // The local socket at path (in a folder of the user's own) on which the program of the
    // session takes requests, one line a connection, without a session bus: onLine gets
    // each line. A socket left by a program that ended (none answers there within
    // timeoutMs) is taken over; nullptr when another program answers there or it cannot
    // listen. Deleting the object stops listening.
    virtual std::unique_ptr<QObject> listenLocal(const QString& path, int timeoutMs,
                                                 std::function<void(const QByteArray& line)> onLine) = 0;
    // Sends one line to the program listening at path; false when none took it within timeoutMs.
    virtual bool sendLocal(const QString& path, const QByteArray& line, int timeoutMs) = 0;

protected:
    ~NetworkModule() = default;
};

// The module installed with the program (beside its executable, as the build tree has it
// too), loaded at the first call. Throws TramlexError, in words, when it cannot be.
NetworkModule& TheNetworkModule();
// The module in the file at path (for tests); the same errors.
NetworkModule& LoadNetworkModule(const QString& path);

// The function the module exports: its one NetworkModule, or nullptr when the module was
// built for another version of the program.
inline constexpr char kNetworkModuleEntry[] = "tramlex_network_module";
using NetworkModuleEntry = NetworkModule* (*)(const char* version);
