/*
 * Runs a translation from the whole text to the joined result, leaving to the engines how a
 * direction is found and a piece translated. The text is cut to the engine's limit, the blanks
 * around a piece are kept back, and the rest is sent under one deadline shared by the whole call.
 * Engines send through exchange(), which turns network failures into EngineError, and error()
 * masks the secret in messages. The secret and the proxy can change while a translation runs, so
 * each has its own mutex; expectSecret() makes readers wait until setSecret() delivers.
 */
#include "service/onlineengine.h"

#include "service/baiduengine.h"
#include "service/deeplengine.h"
#include "service/libretranslateengine.h"
#include "service/modelserverengine.h"
#include "service/mymemoryengine.h"
#include "service/serviceprotocol.h"
#include "service/servicetext.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTextBoundaryFinder>

// The three parts joined give the text again: "  a b \n" becomes "  ", "a b" and " \n". A text of
// blanks alone lies wholly in the head, with core and tail empty.
BlankSplit SplitBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    return {text.left(start), text.mid(start, end - start), text.mid(end)};
}

namespace {

// Where a piece that starts at start ends at the latest: limit units further, never
// inside a surrogate pair.
qsizetype furthestEnd(const QString& text, qsizetype start, qsizetype limit, OnlineEngine::LimitUnit unit)
{
    // Characters are UTF-16 units. If the last unit would be the first half of a pair, the end
    // moves back by one, unless that left the piece empty: "ab" and an emoji with a limit of 3 end
    // after "ab".
    if (unit == OnlineEngine::LimitUnit::Characters) {
        qsizetype end = std::min(text.size(), start + limit);
        if (end < text.size() && end > start && text.at(end - 1).isHighSurrogate() && end - 1 > start)
            --end;
        return end;
    }
    qsizetype bytes = 0;
    qsizetype position = start;
    while (position < text.size()) {
        const char16_t unitHere = text.at(position).unicode();
        const bool pair =
            QChar::isHighSurrogate(unitHere) && position + 1 < text.size() && text.at(position + 1).isLowSurrogate();
        // The UTF-8 length of the character: "a", "é" and "€" take 1, 2 and 3 bytes, so a limit of
        // 5 ends before the "€". A surrogate without its partner counts as 3.
        const qsizetype length = pair ? 4 : unitHere < 0x80 ? 1 : unitHere < 0x800 ? 2 : 3;
        if (bytes + length > limit)
            break;
        bytes += length;
        position += pair ? 2 : 1;
    }
    return position;
}

} // namespace

// The kind must have an entry in the table of engine types, as the result of the lookup is
// dereferenced at once.
OnlineEngine::OnlineEngine(OnlineEngineKind kind, OnlineEngineSettings settings)
    : m_type(*OnlineEngineTypeOf(kind)), m_settings(std::move(settings))
{
    // The kind of the constructed engine wins over the one in the settings passed in.
    m_settings.kind = kind;
}

QString OnlineEngine::id() const
{
    return m_type.id;
}

QString OnlineEngine::displayName() const
{
    return QString::fromLatin1(m_type.name);
}

bool OnlineEngine::covers(const QString& sourceCode, const QString& targetCode) const
{
    // Looks at the codes alone; a pair that passes can still be refused by directionFor().
    return !sourceCode.isEmpty() && !targetCode.isEmpty() && sourceCode != targetCode;
}

void OnlineEngine::setProxy(const ProxyAddress& proxy)
{
    const std::lock_guard lock(m_proxyMutex);
    m_settings.proxy = proxy;
}

ProxyAddress OnlineEngine::proxy() const
{
    // Returns a copy, so a request keeps the proxy it began with and a change takes effect at the
    // next exchange.
    const std::lock_guard lock(m_proxyMutex);
    return m_settings.proxy;
}

void OnlineEngine::expectSecret()
{
    // The old secret stays in the settings until the new one comes, so error() goes on masking it.
    const std::lock_guard lock(m_secretMutex);
    m_secretPending = true;
}

void OnlineEngine::setSecret(const QString& secret)
{
    {
        const std::lock_guard lock(m_secretMutex);
        m_settings.secret = secret;
        // The flag, not the text, ends the wait: an empty secret is also an answer, meaning that
        // there is none.
        m_secretPending = false;
    }
    // Wakes all waiters, since several translations may wait at once, and does so after unlocking,
    // so that they can take the mutex immediately.
    m_secretArrived.notify_all();
}

QString OnlineEngine::secret(const QDeadlineTimer& deadline)
{
    {
        std::unique_lock lock(m_secretMutex);
        // The condition is tested before any waiting, so a secret that is already there is
        // returned even when the deadline has passed.
        if (m_secretArrived.wait_for(lock, deadline.remainingTimeAsDuration(), [this] { return !m_secretPending; }))
            return m_settings.secret;
    }
    // The lock must be gone by here, because error() takes the same mutex. secretName() must not
    // be empty, as its first letter is made a capital.
    QString what = secretName();
    what[0] = what.at(0).toUpper();
    throw error(english("%1 of %2 did not come from the desktop's keyring in time").arg(what, subject(false)),
                RefusalReason::Failed);
}

QString OnlineEngine::subject(bool capitalised) const
{
    QString name = subjectName();
    if (capitalised && !name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

EngineError OnlineEngine::error(const QString& message, RefusalReason reason) const
{
    QString text = message;
    {
        // A server may quote the key in its message, so it is masked here for whatever is thrown.
        // The test for empty is needed: replacing an empty string would put the stars between all
        // the letters.
        const std::lock_guard lock(m_secretMutex);
        if (!m_settings.secret.isEmpty())
            text.replace(m_settings.secret, QStringLiteral("***"));
    }
    return EngineError(text, reason, id(), displayName());
}

QStringList OnlineEngine::splitForLimit(const QString& text, qsizetype limit, LimitUnit unit)
{
    // Below 2 UTF-16 units or 4 bytes a single surrogate pair might not fit, so the text stays
    // whole. A limit of 0 thus means no splitting.
    if (limit < (unit == LimitUnit::Characters ? 2 : 4))
        return {text};
    QStringList pieces;
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    // The result can lie at or before the start of the piece, which tells the loop to try the next
    // kind of boundary.
    const auto boundaryBefore = [](QTextBoundaryFinder& finder, qsizetype position) {
        finder.setPosition(position);
        if (!finder.isAtBoundary())
            finder.toPreviousBoundary();
        return finder.position();
    };
    qsizetype start = 0;
    for (qsizetype end = furthestEnd(text, start, limit, unit); end < text.size();
         end = furthestEnd(text, start, limit, unit)) {
        // Prefers the last line break in reach, then a sentence, then a word. "ab\ncdef" with a
        // limit of 5 gives "ab\n" and "cdef". Without a break the search gives -1, so the cut is 0
        // and the next kind is tried.
        qsizetype cut = text.lastIndexOf(u'\n', end - 1) + 1; // the line break stays with its line
        if (cut <= start)
            cut = boundaryBefore(sentences, end);
        if (cut <= start)
            cut = boundaryBefore(words, end);
        // A run without any boundary is cut at the limit; a cut always lies beyond the start, or
        // the loop would not end.
        if (cut <= start)
            cut = end > start ? end : start + 1;
        pieces.append(text.mid(start, cut - start));
        start = cut;
    }
    pieces.append(text.mid(start));
    return pieces;
}

QString OnlineEngine::translate(const QString& text, const QString& sourceCode, const QString& targetCode)
{
    return translate(text, sourceCode, targetCode, PartSink());
}

QString OnlineEngine::translate(const QString& text, const QString& sourceCode, const QString& targetCode,
                                const PartSink& onPart)
{
    const auto handOut = [&onPart](const QString& part) {
        if (onPart && !part.isEmpty())
            onPart(part);
    };
    // Blank text goes back unchanged before the settings are looked at, so it works even with an
    // engine that is not set up.
    if (text.trimmed().isEmpty()) {
        handOut(text);
        return text;
    }
    if (const QString missing = missingSetting(); !missing.isEmpty())
        throw error(missing, RefusalReason::Failed);
    // Covers the lookup of the direction, the wait for the secret and the pieces together: more
    // pieces do not get more time.
    const QDeadlineTimer deadline(m_settings.timeoutMs);
    Direction direction = directionFor(sourceCode, targetCode, deadline);
    // Filled in here because knownDirection() returns just the service's own two names.
    direction.sourceCode = sourceCode;
    direction.targetCode = targetCode;
    QString translation;
    for (const QString& piece : splitForLimit(text, pieceLimit(deadline), limitUnit())) {
        const BlankSplit part = SplitBlanks(piece);
        translation += part.head;
        handOut(part.head);
        // A piece of blanks alone is never sent. Blanks go round the service, so its trimming
        // cannot join lines or words where the text was cut.
        if (!part.core.isEmpty())
            translation += translatePieceInParts(part.core, direction, deadline, onPart);
        translation += part.tail;
        handOut(part.tail);
    }
    return translation;
}

QString OnlineEngine::translatePieceInParts(const QString& piece, const Direction& direction,
                                            const QDeadlineTimer& deadline, const PartSink& onPart)
{
    // For engines that answer in one go: the whole translation of the piece is handed out as a
    // single part.
    const QString translation = translatePiece(piece, direction, deadline);
    if (onPart && !translation.isEmpty())
        onPart(translation);
    return translation;
}

OnlineEngine::Direction OnlineEngine::knownDirection(const QString& sourceCode, const QString& targetCode,
                                                     const QString& source, const QString& target) const
{
    // Equal names are refused too, since two different catalogue codes may stand for the same
    // language at the service.
    if (source.isEmpty() || target.isEmpty() || source == target) {
        throw error(english("%1 does not translate from %2 to %3")
                        .arg(subject(), LanguageName(sourceCode), LanguageName(targetCode)),
                    RefusalReason::PairUnsupported);
    }
    return {source, target};
}

QUrl OnlineEngine::endpoint(const QUrl& base, const QString& path)
{
    QUrl url = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    url.setPath(url.path() + path);
    return url;
}

HttpReply OnlineEngine::exchange(const Request& request, const QDeadlineTimer& deadline,
                                 const std::function<bool(const QByteArray& bodyPart)>& onBodyPart)
{
    QNetworkRequest networkRequest(request.url);
    // Set before the headers of the request, so that an engine can replace it with its own.
    networkRequest.setRawHeader("Accept", "application/json");
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Made anew for each exchange, because a network manager belongs to the thread that creates
    // it, and the calling thread may differ from one translation to the next.
    QNetworkAccessManager access;
    access.setProxy(NetworkProxyFor(proxy()));
    // The secret goes to the address configured and nowhere else.
    access.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    ExchangeOptions options;
    options.deadline = deadline;
    options.maxReplyBytes = m_settings.maxReplyBytes;
    options.onBodyPart = onBodyPart;
    ExchangeOutcome outcome = ExchangeHttp(access, networkRequest, request.verb, request.body, options);
    // A reply with an error status also comes back here; judging the status is up to the caller.
    if (outcome.reply)
        return std::move(*outcome.reply);

    using Kind = NetworkFailure::Kind;
    const NetworkFailure& failure = outcome.failure;
    // These causes are sorted out before asking whether the proxy or the server failed. A timeout
    // not blamed on the server leaves the switch, so that a slow proxy is named below.
    switch (failure.kind) {
    case Kind::TooLarge:
        throw error(english("%1 sent a reply larger than %2")
                        .arg(subject(), QLocale::c().formattedDataSize(m_settings.maxReplyBytes, 0)),
                    RefusalReason::EngineFailed);
    case Kind::DeadlinePassed:
    case Kind::Cancelled:
    case Kind::Stopped: // no one stops the service's waits
        throw error(
            english("%1 did not answer within %2 seconds").arg(subject()).arg((m_settings.timeoutMs + 999) / 1000),
            RefusalReason::EngineSilent);
    case Kind::TimedOut:
        if (failure.party == NetworkFailure::Party::Server)
            throw error(english("%1 did not answer in time").arg(subject()), RefusalReason::EngineSilent);
        break;
    default:
        break;
    }
    // Must stand before the next switch, which would blame the server for a connection that the
    // proxy refused.
    if (failure.party == NetworkFailure::Party::Proxy) {
        throw error(english("%1 could not be reached through the proxy %2: %3")
                        .arg(subject(), ProxyNameOf(access), failure.detail),
                    RefusalReason::EngineUnreachable);
    }
    switch (failure.kind) {
    case Kind::Refused:
        throw error(english("%1 refused the connection").arg(subject()), RefusalReason::EngineUnreachable);
    case Kind::NotFound:
        throw error(english("%1 was not found (unknown host)").arg(subject()), RefusalReason::EngineUnreachable);
    case Kind::Tls:
        throw error(english("%1 could not be reached securely: %2").arg(subject(), failure.detail),
                    RefusalReason::EngineUnreachable);
    default:
        throw error(english("%1 could not be reached: %2").arg(subject(), failure.detail),
                    RefusalReason::EngineUnreachable);
    }
}

void OnlineEngine::failRedirected(const HttpReply& reply) const
{
    // Redirects are not followed, so a 3xx reply reaches the engine, and the message names the
    // target for the user to enter.
    throw error(english("%1 sends its requests elsewhere (%2); put its own address in the settings")
                    .arg(subject(), QString::fromLatin1(reply.header("Location"))),
                RefusalReason::EngineFailed);
}

std::shared_ptr<OnlineEngine> CreateOnlineEngine(const OnlineEngineSettings& settings)
{
    // No default case, so that a compiler can warn about a new kind not handled here. Callers must
    // expect null, which is the result for None.
    switch (settings.kind) {
    case OnlineEngineKind::None:
        return nullptr;
    case OnlineEngineKind::LibreTranslate:
        return std::make_shared<LibreTranslateEngine>(settings);
    case OnlineEngineKind::MyMemory:
        return std::make_shared<MyMemoryEngine>(settings);
    case OnlineEngineKind::DeepL:
        return std::make_shared<DeepLEngine>(settings);
    case OnlineEngineKind::Baidu:
        return std::make_shared<BaiduEngine>(settings);
    case OnlineEngineKind::ModelServer:
        return std::make_shared<ModelServerEngine>(settings);
    }
    return nullptr;
}
