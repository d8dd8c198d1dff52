#pragma once

#include "core/networkexchange.h"
#include "service/engines.h"
#include "service/onlineenginesettings.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// What every online engine shares: the proxy (settable while requests run), a secret
// that may still be on its way from the keyring, the deadline of a translation, one
// HTTP exchange at a time per worker thread, and refusals that always name the engine
// and never quote the secret. A text is cut into pieces within the engine's limit and
// its leading and trailing blanks are kept around each piece.
class OnlineEngine : public TranslationEngine
{
public:
    // How an engine counts the length of a text against its limit.
    enum class LimitUnit
    {
        Characters, // UTF-16 code units, as QString counts them
        Utf8Bytes,
    };

    // The engine of that kind (a row of OnlineEngineTypes()), whatever kind the settings say.
    OnlineEngine(OnlineEngineKind kind, OnlineEngineSettings settings);
    OnlineEngine(const OnlineEngine&) = delete;
    OnlineEngine& operator=(const OnlineEngine&) = delete;

    // Any two different languages: which directions the engine has is checked by
    // translate(), which refuses the others with the engine named.
    bool covers(const QString& sourceCode, const QString& targetCode) const override;
    // Throws EngineError, with the engine's id and displayName, whatever went wrong.
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode) final;
    // The same, each piece's parts handed out in order as they come, the blanks kept
    // around the pieces among them.
    QString translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                      const PartSink& onPart) final;

    bool isOnline() const final { return true; }
    // As its row of OnlineEngineTypes() names it.
    QString id() const final;
    QString displayName() const override;

    OnlineEngineKind kind() const { return m_settings.kind; }

    // The proxy of the requests that start from now on (the user may change it while
    // the service runs; requests under way keep theirs).
    void setProxy(const ProxyAddress& proxy);
    ProxyAddress proxy() const;

    // The secret is on its way (from the keyring): requests wait for setSecret, each up
    // to its own deadline, rather than go out without it.
    void expectSecret();
    void setSecret(const QString& secret);

    // A text cut at line breaks, else at sentence ends, else at word ends, else anywhere
    // (never inside a character), into pieces of at most limit units; joined in order
    // they give the text back. A limit below 2 (or below 4 bytes): no limit.
    static QStringList splitForLimit(const QString& text, qsizetype limit, LimitUnit unit = LimitUnit::Characters);

protected:
    // The engine's own names of the languages of a direction.
    struct Direction
    {
        QString source;
        QString target;
        QString sourceCode = {}; // the catalogue's
        QString targetCode = {};
    };

    // The direction in the engine's codes; throws EngineError (PairUnsupported) for one
    // the engine does not translate, before any text leaves the machine.
    virtual Direction directionFor(const QString& sourceCode, const QString& targetCode,
                                   const QDeadlineTimer& deadline) = 0;
    // The direction from the engine's codes of the two languages (empty: it has none);
    // throws EngineError (PairUnsupported) when it has no code for one or they are the same.
    Direction knownDirection(const QString& sourceCode, const QString& targetCode, const QString& source,
                             const QString& target) const;
    // The most one piece of text may hold (0: no limit) and how it is counted.
    virtual qsizetype pieceLimit(const QDeadlineTimer& deadline) = 0;
    virtual LimitUnit limitUnit() const { return LimitUnit::Characters; }
    // One piece, without leading or trailing blanks. Throws EngineError.
    virtual QString translatePiece(const QString& piece, const Direction& direction,
                                   const QDeadlineTimer& deadline) = 0;
    // The same, its translation handed to onPart (when set) in parts as they come; by
    // default as one part once it is whole.
    virtual QString translatePieceInParts(const QString& piece, const Direction& direction,
                                          const QDeadlineTimer& deadline, const PartSink& onPart);
    // Whether the settings say enough to send anything; the message says what is missing.
    virtual QString missingSetting() const { return {}; }

    // How sentences name the engine, as their subject: "DeepL API", "the translation
    // server http://…". Starts a sentence capitalised through subject(true).
    virtual QString subjectName() const { return displayName(); }
    QString subject(bool capitalised = true) const;
    // "the API key", "the auth key", ...
    virtual QString secretName() const { return QStringLiteral("the key"); }

    const OnlineEngineSettings& settings() const { return m_settings; } // its proxy and secret: use the getters
    // The secret to send, once it is there. Throws EngineError when the deadline passes first.
    QString secret(const QDeadlineTimer& deadline);

    // The error to throw: the engine named, the secret (and the account) never quoted.
    EngineError error(const QString& message, RefusalReason reason) const;

    struct Request
    {
        QUrl url;
        QByteArray verb = "GET";
        QByteArray body;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // One request, redirects not followed. Any HTTP status comes back; throws EngineError
    // when no reply came (refused, unknown host, the proxy, time-out, too large).
    // onBodyPart: a 2xx reply's body is read as it arrives (see ExchangeOptions); it must
    // not throw.
    HttpReply exchange(const Request& request, const QDeadlineTimer& deadline,
                       const std::function<bool(const QByteArray& bodyPart)>& onBodyPart = {});
    // A redirection: the engine is asked elsewhere than the settings say.
    [[noreturn]] void failRedirected(const HttpReply& reply) const;

    // A base address as given, or the fallback when it is empty; the path appended.
    static QUrl endpoint(const QUrl& base, const QString& path);

private:
    const OnlineEngineType& m_type;
    OnlineEngineSettings m_settings; // its proxy is guarded by m_proxyMutex, its secret by m_secretMutex
    mutable std::mutex m_proxyMutex;
    mutable std::mutex m_secretMutex;
    std::condition_variable m_secretArrived;
    bool m_secretPending = false;
};

// A text with its leading and trailing blanks kept aside: engines trim them.
struct BlankSplit
{
    QString head;
    QString core;
    QString tail;
};
BlankSplit SplitBlanks(const QString& text);

// The engine of the settings' kind (a row of OnlineEngineTypes()); nullptr for None.
std::shared_ptr<OnlineEngine> CreateOnlineEngine(const OnlineEngineSettings& settings);
