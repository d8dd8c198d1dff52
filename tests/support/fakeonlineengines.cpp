/*
 * Plays several online translation engines on a local HTTP server, so that clients can be tested
 * without a real account. Each request goes to answer(), which reads it in the format of the
 * engine chosen at construction; the model server has a function of its own. A translation request
 * is recorded first, then met with the refusal a test has set, then checked for key and size where
 * the engine has such checks, and at last answered with FakeTranslation(). Because recording comes
 * first, a test can see what was sent even when it was refused. The reply builders at the end also
 * work on their own, for replies a test puts together itself.
 */
#include "fakeonlineengines.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kLibreKey[] = u"lt-Key-0451";
constexpr char16_t kDeepLKey[] = u"0f2c9a1e-7d3b-4c55-9e61-d1a8b4f0c2e7";
constexpr char16_t kBaiduSecret[] = u"Bd5ecretKey0451";
constexpr char16_t kBaiduAppId[] = u"20240101000000451";
constexpr char16_t kModelKey[] = u"sk-model-0451";
// Both reported by "/frontend/settings" and enforced on each text, so a client that keeps to the
// reported limit is not refused.
constexpr int kLibreCharLimit = 2000;
// Counted in characters, although the error reply speaks of tokens.
constexpr int kModelContextChars = 2000;
// The first one is what Model() returns and settings() fills in; a request for a model outside
// this list gets a 404.
const QStringList kModels{QStringLiteral("qwen2.5:7b-instruct"), QStringLiteral("llama3.2:3b")};

FakeHttpServer::Reply jsonReply(const QJsonObject& object, int status = 200)
{
    return FakeHttpServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

// Splits a line into leading space, core and trailing space, so that the three joined give the
// line again. "  Hello " gives a head of two spaces, "Hello" and a tail of one. For a blank line
// the head takes everything and the core is empty. Both pointers must be valid.
QString trimmedLine(const QString& line, QString* head, QString* tail)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line.at(start).isSpace())
        ++start;
    while (end > start && line.at(end - 1).isSpace())
        --end;
    *head = line.left(start);
    *tail = line.mid(end);
    return line.mid(start, end - start);
}

} // namespace

// Gives the first field of that name, decoded, or an empty text when there is none.
QString FormValue(const QByteArray& body, const QByteArray& name)
{
    for (const QByteArray& field : body.split('&')) {
        const qsizetype equals = field.indexOf('=');
        if (equals > 0 && field.left(equals) == name) {
            QByteArray value = field.mid(equals + 1);
            // Must come before the percent-decoding, or an encoded plus sign would become a space
            // too: "a+b%2Bc" gives "a b+c".
            value.replace('+', ' ');
            return QString::fromUtf8(PercentDecoded(value));
        }
    }
    return {};
}

FakeOnlineEngine::FakeOnlineEngine(OnlineEngineKind kind) : m_kind(kind)
{
    // With a handler set, the server's reply queue is not used. The handler holds this object's
    // address, so the object must stay where it is.
    m_server.setHandler([this](const FakeHttpServer::Request& request) { return answer(request); });
}

QString FakeOnlineEngine::secret() const
{
    switch (m_kind) {
    case OnlineEngineKind::LibreTranslate:
        return QString::fromUtf16(kLibreKey);
    case OnlineEngineKind::DeepL:
        return QString::fromUtf16(kDeepLKey);
    case OnlineEngineKind::Baidu:
        return QString::fromUtf16(kBaiduSecret);
    case OnlineEngineKind::ModelServer:
        return QString::fromUtf16(kModelKey);
    // The other kinds take no key here, and answer() checks none for them.
    default:
        return {};
    }
}

OnlineEngineSettings FakeOnlineEngine::settings() const
{
    OnlineEngineSettings settings;
    settings.kind = m_kind;
    // Both addresses lead to the same fake server, so it gets the request whichever of them a
    // client picks.
    settings.address = QUrl(QStringLiteral("http://") + m_server.hostAndPort());
    settings.freeAddress = settings.address;
    settings.secret = secret();
    if (m_kind == OnlineEngineKind::Baidu)
        settings.account = QString::fromUtf16(kBaiduAppId);
    if (m_kind == OnlineEngineKind::MyMemory)
        settings.account = QStringLiteral("reader@example.org");
    if (m_kind == OnlineEngineKind::ModelServer) {
        settings.address.setPath(QStringLiteral("/v1")); // as Ollama's address ends
        settings.model = Model();
    }
    return settings;
}

QString FakeOnlineEngine::Model()
{
    return kModels.first();
}

// Replaces "$SECRET" with this engine's key, so that a refusal can quote the key back to the
// client. Only the body is treated so, not headers or chunks. The refusal then answers each later
// request that gets as far as the m_refusal check.
void FakeOnlineEngine::refuseWith(FakeHttpServer::Reply reply)
{
    reply.body.replace("$SECRET", secret().toUtf8());
    m_refusal = std::move(reply);
}

// Marks each line's core and keeps its outer spaces, blank lines and line count, so a test can
// work out the expected result: "Hello\n\n you" becomes "<Hello>\n\n <you>".
QString FakeOnlineEngine::FakeTranslation(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        QString head;
        QString tail;
        const QString core = trimmedLine(line, &head, &tail);
        if (!core.isEmpty())
            line = head + u'<' + core + u'>' + tail;
    }
    return lines.join(u'\n');
}

void FakeOnlineEngine::record(const QString& text, const QString& source, const QString& target)
{
    // Texts add up over all requests, while the two languages are those of the latest one.
    m_texts.append(text);
    m_source = source;
    m_target = target;
}

FakeHttpServer::Reply FakeOnlineEngine::answer(const FakeHttpServer::Request& request)
{
    const QByteArray path = request.path();
    switch (m_kind) {
    case OnlineEngineKind::LibreTranslate: {
        // The two information requests are answered before record() and the refusal, so they
        // neither show among the texts nor fail when a refusal is set.
        if (path == "/languages") {
            return FakeHttpServer::json(
                "[{\"code\":\"en\",\"targets\":[\"zh\",\"de\"]},"
                "{\"code\":\"zh\",\"targets\":[\"en\"]},{\"code\":\"de\",\"targets\":[\"en\"]}]");
        }
        if (path == "/frontend/settings")
            return FakeHttpServer::json("{\"charLimit\":" + QByteArray::number(kLibreCharLimit) + "}");
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString q = body.value(QLatin1String("q")).toString();
        record(q, body.value(QLatin1String("source")).toString(), body.value(QLatin1String("target")).toString());
        if (m_refusal)
            return *m_refusal;
        // A missing key reads as an empty text and is refused like a wrong one.
        if (body.value(QLatin1String("api_key")).toString() != secret())
            return FakeHttpServer::json("{\"error\":\"Invalid API key\"}", 403);
        // A text of exactly 2000 characters still passes.
        if (q.size() > kLibreCharLimit)
            return FakeHttpServer::json("{\"error\":\"Invalid request: request exceeds text limit\"}", 400);
        return jsonReply({{QLatin1String("translatedText"), FakeTranslation(q)}});
    }
    case OnlineEngineKind::MyMemory: {
        const QString q = QString::fromUtf8(PercentDecoded(request.queryItem("q")));
        // "en|de" gives the source "en" and the target "de"; without the bar the target is empty.
        const QStringList pair = QString::fromUtf8(PercentDecoded(request.queryItem("langpair"))).split(u'|');
        record(q, pair.value(0), pair.value(1));
        if (m_refusal)
            return *m_refusal;
        // The limit counts UTF-8 bytes, not characters: 200 Chinese characters of three bytes each
        // make 600 and are refused. The HTTP status stays 200 and the 403 stands only in the body,
        // so a client has to look there.
        if (q.toUtf8().size() > 500) {
            return FakeHttpServer::json("{\"responseData\":{\"translatedText\":\"QUERY LENGTH LIMIT EXCEEDED. MAX "
                                        "ALLOWED QUERY : 500 CHARS\"},\"responseStatus\":403}");
        }
        QJsonObject data{{QLatin1String("translatedText"), FakeTranslation(q)}, {QLatin1String("match"), 1}};
        return jsonReply({{QLatin1String("responseData"), data},
                          {QLatin1String("quotaFinished"), false},
                          {QLatin1String("responseStatus"), 200},
                          {QLatin1String("matches"), QJsonArray()}});
    }
    case OnlineEngineKind::DeepL: {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonArray texts = body.value(QLatin1String("text")).toArray();
        // Of several texts in one request only the first is recorded, though all of them are
        // translated below.
        record(texts.at(0).toString(), body.value(QLatin1String("source_lang")).toString(),
               body.value(QLatin1String("target_lang")).toString());
        if (m_refusal)
            return *m_refusal;
        if (request.header("Authorization") != "DeepL-Auth-Key " + secret().toUtf8())
            return FakeHttpServer::json("{\"message\":\"Authorization failed\"}", 403);
        // Measures the whole body, JSON syntax included, against 131072 bytes.
        if (request.body.size() > 128 * 1024)
            return FakeHttpServer::json("{\"message\":\"Request Entity Too Large\"}", 413);
        QJsonArray translations;
        // One translation for each text, in the order sent, so a client can match them by
        // position.
        for (const QJsonValue& text : texts) {
            translations.append(QJsonObject{{QLatin1String("detected_source_language"), QLatin1String("EN")},
                                            {QLatin1String("text"), FakeTranslation(text.toString())}});
        }
        return jsonReply({{QLatin1String("translations"), translations}});
    }
    case OnlineEngineKind::Baidu: {
        const QString q = FormValue(request.body, "q");
        const QString from = FormValue(request.body, "from");
        const QString to = FormValue(request.body, "to");
        record(q, from, to);
        if (m_refusal)
            return *m_refusal;
        const QString appId = FormValue(request.body, "appid");
        const QString salt = FormValue(request.body, "salt");
        // The signature covers the decoded text, so a client has to sign before it
        // percent-encodes. toHex() writes lower-case digits, and the comparison below is exact.
        const QByteArray sign =
            QCryptographicHash::hash((appId + q + salt + secret()).toUtf8(), QCryptographicHash::Md5).toHex();
        // Checked before the signature, so a wrong account gives this error even when the
        // signature is wrong as well. These errors too come with HTTP status 200.
        if (appId != QString::fromUtf16(kBaiduAppId))
            return FakeHttpServer::json("{\"error_code\":\"52003\",\"error_msg\":\"UNAUTHORIZED USER\"}");
        if (salt.isEmpty() || FormValue(request.body, "sign").toLatin1() != sign)
            return FakeHttpServer::json("{\"error_code\":\"54001\",\"error_msg\":\"Invalid Sign\"}");
        // Counted in UTF-8 bytes again: 2000 characters of three bytes pass, 2001 do not.
        if (q.toUtf8().size() > 6000)
            return FakeHttpServer::json("{\"error_code\":\"54000\",\"error_msg\":\"PARAM_FROM_TO_OR_Q_EMPTY\"}");
        QJsonArray results;
        // Blank lines get no entry and outer spaces are dropped: "a\n\n b" gives two results, for
        // "a" and "b". A client has to put the layout back itself.
        for (const QString& line : q.split(u'\n')) {
            QString head;
            QString tail;
            const QString core = trimmedLine(line, &head, &tail);
            if (!core.isEmpty())
                results.append(
                    QJsonObject{{QLatin1String("src"), core}, {QLatin1String("dst"), QString(u'<' + core + u'>')}});
        }
        return jsonReply(
            {{QLatin1String("from"), from}, {QLatin1String("to"), to}, {QLatin1String("trans_result"), results}});
    }
    case OnlineEngineKind::ModelServer:
        return answerModelServer(request);
    case OnlineEngineKind::None:
        break;
    }
    // Reached by the kind None, which has no engine to play.
    return FakeHttpServer::status(404, "Not Found");
}

FakeHttpServer::Reply FakeOnlineEngine::answerModelServer(const FakeHttpServer::Request& request)
{
    const QByteArray authorization = request.header("Authorization");
    // A request without the header is accepted; only a key that is sent and wrong is refused.
    const bool keyRefused = !authorization.isEmpty() && authorization != "Bearer " + secret().toUtf8();
    // Listing the models checks the key, but is neither recorded nor touched by a set refusal.
    if (request.method == "GET" && request.path() == "/v1/models") {
        if (keyRefused)
            return ModelErrorReply(401, u"Incorrect API key provided"_s, u"invalid_request_error"_s,
                                   u"invalid_api_key"_s);
        QJsonArray data;
        for (const QString& model : kModels)
            data.append(QJsonObject{{"id"_L1, model}, {"object"_L1, "model"_L1}, {"owned_by"_L1, "library"_L1}});
        return jsonReply({{"object"_L1, "list"_L1}, {"data"_L1, data}});
    }
    if (request.method != "POST" || request.path() != "/v1/chat/completions") {
        // Plain text rather than JSON, so a client meets an error body it cannot parse. page()
        // sets status 200, hence the two changes after it.
        FakeHttpServer::Reply missing = FakeHttpServer::page("404 page not found", "text/plain");
        missing.status = 404;
        missing.reason = "Not Found";
        return missing;
    }
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray messages = body.value("messages"_L1).toArray();
    // Expects the instruction as the first message and the text as the second; a missing one reads
    // as empty.
    const QString instruction = messages.at(0).toObject().value("content"_L1).toString();
    const QString text = messages.at(1).toObject().value("content"_L1).toString();
    // The languages are known only from the instruction's wording: "from English into German."
    // gives "English" and "German". The second name ends at the first full stop, and without a
    // match both stay empty.
    const QRegularExpressionMatch direction = QRegularExpression(u"from (.+?) into (.+?)\\."_s).match(instruction);
    record(text, direction.captured(1), direction.captured(2));
    // The set refusal goes before the checks of key, model and length, so it is returned whatever
    // else is wrong with the request.
    if (m_refusal)
        return *m_refusal;
    if (keyRefused)
        return ModelErrorReply(401, u"Incorrect API key provided"_s, u"invalid_request_error"_s, u"invalid_api_key"_s);
    const QString model = body.value("model"_L1).toString();
    if (!kModels.contains(model))
        return ModelErrorReply(404, u"model \"%1\" not found, try pulling it first"_s.arg(model), u"api_error"_s);
    if (text.size() > kModelContextChars) {
        return ModelErrorReply(400, u"This model's maximum context length is 512 tokens"_s, u"invalid_request_error"_s,
                               u"context_length_exceeded"_s);
    }
    const QString translation = FakeTranslation(text);
    // A request that does not mention "stream" gets the whole translation in one reply.
    if (!body.value("stream"_L1).toBool())
        return ModelCompletionReply(translation);
    QStringList deltas;
    // Pieces of five characters cut through words, so a client has to join them unchanged: "<Hello
    // world>" goes out as "<Hell", "o wor" and "ld>".
    for (qsizetype at = 0; at < translation.size(); at += 5)
        deltas.append(translation.mid(at, 5));
    return ModelStreamReply(deltas);
}

namespace {

// Makes one server-sent event, which the blank line ends. The JSON has to be compact, since a line
// break inside it would split the event's data.
QByteArray event(const QJsonObject& chunk)
{
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// finishReason is a JSON value rather than a text, so that it can be null in the chunks before the
// last.
QJsonObject completionChunk(const QJsonObject& delta, const QJsonValue& finishReason)
{
    const QJsonObject choice{{"index"_L1, 0}, {"delta"_L1, delta}, {"finish_reason"_L1, finishReason}};
    return {{"id"_L1, "chatcmpl-451"_L1},
            {"object"_L1, "chat.completion.chunk"_L1},
            {"model"_L1, FakeOnlineEngine::Model()},
            {"choices"_L1, QJsonArray{choice}}};
}

} // namespace

FakeHttpServer::Reply ModelStreamReply(const QStringList& deltas, const QString& finishReason, bool done)
{
    FakeHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    // The opening event carries only the role and an empty content, so a client must accept a
    // piece without text. Each event becomes an HTTP chunk of its own, which lets heldAfter stop
    // the stream between two events.
    reply.chunks.append(event(completionChunk({{"role"_L1, "assistant"_L1}, {"content"_L1, ""_L1}}, QJsonValue())));
    for (const QString& delta : deltas)
        reply.chunks.append(event(completionChunk({{"content"_L1, delta}}, QJsonValue())));
    // An empty finishReason leaves this event out, and done set to false leaves out the closing
    // mark, for streams that end early.
    if (!finishReason.isEmpty())
        reply.chunks.append(event(completionChunk({}, finishReason)));
    if (done)
        reply.chunks.append("data: [DONE]\n\n");
    return reply;
}

// The unstreamed form: the whole text stands under "message", where the stream has "delta" pieces.
FakeHttpServer::Reply ModelCompletionReply(const QString& content, const QString& finishReason)
{
    const QJsonObject message{{"role"_L1, "assistant"_L1}, {"content"_L1, content}};
    const QJsonObject choice{{"index"_L1, 0}, {"message"_L1, message}, {"finish_reason"_L1, finishReason}};
    return jsonReply({{"id"_L1, "chatcmpl-451"_L1},
                      {"object"_L1, "chat.completion"_L1},
                      {"model"_L1, FakeOnlineEngine::Model()},
                      {"choices"_L1, QJsonArray{choice}}});
}

// Builds an error object in which "param" is null, as is "code" when the text given for it is
// empty. The HTTP status is set apart from it and does not appear in the body.
FakeHttpServer::Reply ModelErrorReply(int status, const QString& message, const QString& type, const QString& code)
{
    const QJsonObject error{{"message"_L1, message},
                            {"type"_L1, type},
                            {"param"_L1, QJsonValue()},
                            {"code"_L1, code.isEmpty() ? QJsonValue() : QJsonValue(code)}};
    return jsonReply({{"error"_L1, error}}, status);
}
