#pragma once

#include "service/onlineengine.h"

#include <QHash>
#include <QSet>

#include <optional>

// Translates through a LibreTranslate-compatible server at the address of the settings
// (it has no address of its own). The server's languages (and its limit on the length
// of a text) are asked for once, on the first translation; a direction the server lacks
// is refused before any text leaves the machine. The API key is sent when there is one.
class LibreTranslateEngine final : public OnlineEngine
{
public:
    explicit LibreTranslateEngine(OnlineEngineSettings settings);

    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    // The server as messages name it: scheme, host and port.
    QString displayName() const override;
    // What the server tells (POST /detect); nothing when it cannot be asked.
    std::optional<Detection> detectLanguage(const QString& text) override;

    // What the server tells of the language of a text (POST /detect), with the
    // catalogue's codes. Throws EngineError.
    Detection DetectLanguage(const QString& text);

protected:
    Direction directionFor(const QString& sourceCode, const QString& targetCode,
                           const QDeadlineTimer& deadline) override;
    qsizetype pieceLimit(const QDeadlineTimer& deadline) override;
    QString translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline) override;
    QString missingSetting() const override;
    QString subjectName() const override;
    QString secretName() const override { return QStringLiteral("the API key"); }

private:
    struct Languages
    {
        // server code -> the server codes it translates into (empty: all)
        QHash<QString, QSet<QString>> targets;
        qsizetype charLimit = 0; // 0: none announced
    };

    const Languages& languages(const QDeadlineTimer& deadline);
    std::optional<QString> serverCode(const Languages& languages, const QString& catalogueCode) const;
    // GET without a body, POST of JSON with one.
    HttpReply call(const QString& path, const std::optional<QByteArray>& jsonBody, const QDeadlineTimer& deadline);
    [[noreturn]] void failWithReply(const HttpReply& reply) const;

    std::mutex m_languagesMutex;
    std::optional<Languages> m_languages;
};
