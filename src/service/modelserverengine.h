#pragma once

#include "service/onlineengine.h"

#include <QJsonObject>

class ChatCompletionReader;

// Translates with a large language model behind the OpenAI-compatible chat completions API
// (POST {address}/chat/completions), at the address of the settings: a server on the
// user's own machine (Ollama, llama.cpp's server, LM Studio, vLLM) without a key, or a
// hosted one (DeepSeek, Qwen, OpenAI) with "Authorization: Bearer KEY". A fixed system
// instruction asks for the translation alone; the answer is read as it streams in, each
// piece handed out as it comes, a reasoning block at its start left out.
class ModelServerEngine final : public OnlineEngine
{
public:
    explicit ModelServerEngine(OnlineEngineSettings settings);

    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    // The server as messages name it: scheme, host, port and path.
    QString displayName() const override;

    // The models the server offers (GET {address}/models), in its order. Throws EngineError.
    QStringList listModels();

    // What the model is told before the text: translate from the one language into the
    // other (their names in English), and answer with the translation alone.
    static QString SystemInstruction(const QString& sourceLanguage, const QString& targetLanguage);
    // A catalogue language as the instruction names it ("Chinese (Simplified)"); empty for
    // a code outside the catalogue.
    static QString EnglishLanguageName(const QString& catalogueCode);

protected:
    Direction directionFor(const QString& sourceCode, const QString& targetCode,
                           const QDeadlineTimer& deadline) override;
    qsizetype pieceLimit(const QDeadlineTimer&) override { return kModelServerPieceChars; }
    QString translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline) override;
    QString translatePieceInParts(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline,
                                  const PartSink& onPart) override;
    QString missingSetting() const override;
    QString subjectName() const override;
    QString secretName() const override { return QStringLiteral("the API key"); }

private:
    QString addressProblem() const;
    // A request to the path under the address, with the key when there is one.
    Request request(const QString& path, const QDeadlineTimer& deadline);
    // Why the server refused at the path, from its status and the error it sent (a 2xx
    // status: the error came amid the answer). Always throws.
    [[noreturn]] void fail(int status, const QJsonObject& error, const QByteArray& reason, const QString& path);
    [[noreturn]] void failWithReply(const HttpReply& reply, const QString& path);
    // Throws when the answer is no whole translation: cut short, withheld, or empty.
    void checkComplete(const ChatCompletionReader& answer) const;
};
