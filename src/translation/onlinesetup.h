#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct OnlineEngineChoice;

// What the window says and does while the user chooses an online engine; no widgets here.

// The online engine as messages name it, in the interface language: a
// LibreTranslate-compatible server by its address, else the engine's name; empty for an
// engine this program does not know.
QString OnlineEngineTitle(const QString& engine, const QString& address);

// One sentence on which texts leave the machine, and for where, with the choice as
// entered (secret: the key as entered, which picks DeepL's free or paid API).
// builtInService: whether the program's own service translates at all (the settings file
// may name other services, which then get every text).
QString WhereTextsGo(const OnlineEngineChoice& choice, const QString& secret, bool builtInService);

// Whether an address as entered names this computer: localhost, 127.0.0.0/8 or ::1 (an
// IPv4 address in any of the forms a URL allows).
bool IsLoopbackAddress(const QString& address);

// What is missing or wrong in the choice as entered, in words; empty when nothing.
// hasStoredSecret: a secret is kept for the engine, so an empty field keeps it.
QString ChoiceProblem(const OnlineEngineChoice& choice, bool hasStoredSecret);

// The answer of a test: the translation, or the error in words.
// The deadline of a test: long enough for a slow engine, short enough for a user waiting.
inline constexpr int kOnlineTestTimeoutMs = 15000;

struct OnlineTestOutcome
{
    bool translated = false;
    QString text;
};

// A model server on this computer: where one may listen, or one that answered there.
struct LocalModelServer
{
    QString name;    // the program that serves there by default ("Ollama")
    QString address; // its API's base address, on loopback
    QString model;   // the model that translates (the first chat model it lists); empty for a place
};

// Where the model servers people run on their own computer listen unless told otherwise:
// Ollama, llama.cpp's server, LM Studio. Loopback addresses only.
QList<LocalModelServer> KnownLocalModelServers();
// How long a place may take to list its models: a server on this computer answers at once,
// and the user waits for the answer.
inline constexpr int kLocalModelServerTimeoutMs = 1500;
// A server found, chosen as the online engine: its address and model, no key.
OnlineEngineChoice ChoiceOfLocalServer(const LocalModelServer& server);

// The models a model server lists, for the dialog to offer: the list, or why there is
// none, in words.
struct ServerModelsOutcome
{
    bool listed = false;
    QStringList models;
    QString problem;
};
