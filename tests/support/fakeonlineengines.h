#pragma once

#include "fakehttpserver.h"

#include "service/onlineengine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One online engine's API on 127.0.0.1, answering as its public documentation says:
// it checks the credentials (key, signature), keeps to the engine's limit on the length
// of a request, and "translates" each line of a text by putting it in angle brackets
// (FakeTranslation). Every request is recorded by the server underneath.
// The model server takes requests without a key (as one on the user's own machine does)
// and refuses a wrong one (as a hosted one does); it knows two models and streams its
// answer a few characters a chunk unless the request asks for no stream. Its direction is
// the two language names of the system instruction ("from … into …").
class FakeOnlineEngine final
{
public:
    explicit FakeOnlineEngine(OnlineEngineKind kind);

    OnlineEngineKind kind() const { return m_kind; }
    FakeHttpServer& server() { return m_server; }
    // The model the model server translates with, as settings() name it.
    static QString Model();

    // Settings that reach this fake with credentials it accepts.
    OnlineEngineSettings settings() const;
    // The secret the fake accepts (empty for an engine without one).
    QString secret() const;

    // From now on every translation request gets this reply; "$SECRET" in its body is
    // replaced by the secret, as if the engine quoted it back.
    void refuseWith(FakeHttpServer::Reply reply);

    // The texts of the translation requests so far, decoded, and the direction of the
    // last one in the engine's codes.
    const QStringList& texts() const { return m_texts; }
    QString lastSource() const { return m_source; }
    QString lastTarget() const { return m_target; }

    // Each line's text in angle brackets, its surrounding blanks and blank lines kept.
    static QString FakeTranslation(const QString& text);

private:
    FakeHttpServer::Reply answer(const FakeHttpServer::Request& request);
    FakeHttpServer::Reply answerModelServer(const FakeHttpServer::Request& request);
    void record(const QString& text, const QString& source, const QString& target);

    OnlineEngineKind m_kind;
    FakeHttpServer m_server;
    std::optional<FakeHttpServer::Reply> m_refusal;
    QStringList m_texts;
    QString m_source;
    QString m_target;
};

// The fields of a form or query body (name=value&...), percent-decoded, "+" as a space.
QString FormValue(const QByteArray& body, const QByteArray& name);

// A model server's answers as the chat completions API documents them: the completion
// streamed as server-sent events, one delta a chunk, then a last chunk with the
// finish_reason (none when empty) and "data: [DONE]" (when done); or the completion whole,
// as a server that does not stream sends it.
FakeHttpServer::Reply ModelStreamReply(const QStringList& deltas, const QString& finishReason = QStringLiteral("stop"),
                                       bool done = true);
FakeHttpServer::Reply ModelCompletionReply(const QString& content,
                                           const QString& finishReason = QStringLiteral("stop"));
// An error as such servers send it: {"error":{"message":…,"type":…,"code":…}}.
FakeHttpServer::Reply ModelErrorReply(int status, const QString& message, const QString& type,
                                      const QString& code = QString());
