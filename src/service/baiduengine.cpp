/*
 * Sends one piece of text as a signed form POST and fits the JSON reply back into the piece's line
 * layout. translatePiece makes the round trip: it gets the secret, draws a salt, signs, sends
 * through exchange(), then checks the HTTP status, the error_code in the body and the result
 * array, in that order. Baidu's own codes become a RefusalReason and a sentence through
 * refusalFor, and are thrown as errors. The class keeps no fields of its own, so nothing carries
 * over from one piece to the next.
 */
#include "service/baiduengine.h"

#include "languages/languagetable.h"
#include "service/serviceprotocol.h"
#include "service/servicetext.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Percent-encodes the value as UTF-8, so that a character of the text cannot end the field: "a&b"
// under q becomes q=a%26b. The name goes out as it is and must need no encoding.
QByteArray formField(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// error_code comes as a string or as a number.
QString errorCodeOf(const QJsonValue& value)
{
    // toString() of a JSON number is empty, which translatePiece would take for "no error"; hence
    // the separate branch.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString().trimmed();
}

struct BaiduRefusal
{
    RefusalReason reason;
    const char* sentence; // %1: the engine, %2: the code, %3: Baidu's message
};

// Compares the code as text; one that matches nothing gets the general sentence at the end. Each
// sentence holds all three placeholders, since the caller fills them in one call.
BaiduRefusal refusalFor(const QString& code)
{
    using R = RefusalReason;
    if (code == u"52001")
        return {R::EngineSilent, "%1 did not answer in time (error %2: %3)"};
    if (code == u"52002")
        return {R::EngineFailed, "%1 failed (error %2: %3)"};
    if (code == u"52003")
        return {R::InvalidKey, "%1 does not know the APP ID, or it is not allowed to translate (error %2: %3)"};
    if (code == u"54001")
        return {R::InvalidKey, "%1 refused the signature: check the APP ID and the secret key (error %2: %3)"};
    if (code == u"54003")
        return {R::RateLimited, "%1 is limiting requests: too many at once (error %2: %3)"};
    if (code == u"54005")
        return {R::RateLimited, "%1 is limiting requests: long texts too often (error %2: %3)"};
    if (code == u"54004")
        return {R::QuotaExhausted, "%1: the balance of the account is spent (error %2: %3)"};
    if (code == u"58001")
        return {R::PairUnsupported, "%1 does not translate this direction (error %2: %3)"};
    if (code == u"58002")
        return {R::EngineFailed, "%1 has closed its service to this APP ID (error %2: %3)"};
    if (code == u"58000")
        return {R::Failed, "%1 does not accept requests from this computer's IP address: add it to the APP ID's "
                           "allowed addresses (error %2: %3)"};
    if (code == u"90107")
        return {R::Failed, "%1 has not verified the account of the APP ID, or its verification has not taken "
                           "effect yet (error %2: %3)"};
    if (code == u"54000")
        return {R::Failed, "%1 missed a part of the request (error %2: %3)"};
    return {R::Failed, "%1 refused the request (error %2: %3)"};
}

// The engine's results, one for each line of piece that is not blank, each put back in its
// line between that line's own leading and trailing blanks; joined as they came when the
// count does not match.
QString IntoLinesOf(const QString& piece, const QStringList& translated)
{
    // Empty parts are kept, so blank lines are still there when the lines are joined again.
    QStringList lines = piece.split(u'\n');
    const qsizetype filled =
        std::count_if(lines.cbegin(), lines.cend(), [](const QString& line) { return !line.trimmed().isEmpty(); });
    if (filled != translated.size())
        return translated.join(u'\n');
    qsizetype next = 0;
    // "  a\n\nb" with the results X and Y becomes "  X\n\nY". The count checked above keeps next
    // within translated.
    for (QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const BlankSplit blanks = SplitBlanks(line);
        line = blanks.head + translated.at(next++) + blanks.tail;
    }
    return lines.join(u'\n');
}

} // namespace

BaiduEngine::BaiduEngine(OnlineEngineSettings settings) : OnlineEngine(OnlineEngineKind::Baidu, std::move(settings)) {}

QByteArray BaiduEngine::Signature(const QString& appId, const QString& text, const QString& salt, const QString& secret)
{
    return QCryptographicHash::hash((appId + text + salt + secret).toUtf8(), QCryptographicHash::Md5).toHex();
}

// Looks at the APP ID alone; the secret key needs a deadline to fetch and is checked in
// translatePiece. An ID of nothing but blanks counts as missing, as it is trimmed before use.
QString BaiduEngine::missingSetting() const
{
    if (settings().account.trimmed().isEmpty())
        return english("%1 needs the APP ID of your account: put it in the settings").arg(subject());
    return {};
}

// The Direction carries both sets of codes: translatePiece sends Baidu's in the form and names the
// languages in an error by the program's own.
OnlineEngine::Direction BaiduEngine::directionFor(const QString& sourceCode, const QString& targetCode,
                                                  const QDeadlineTimer&)
{
    return knownDirection(sourceCode, targetCode, BaiduCodeFor(sourceCode), BaiduCodeFor(targetCode));
}

QString BaiduEngine::translatePiece(const QString& piece, const Direction& direction, const QDeadlineTimer& deadline)
{
    // Fetching the secret and the exchange below share one deadline, so time spent here is gone
    // for the request.
    const QString key = secret(deadline);
    if (key.isEmpty()) {
        throw error(english("%1 needs the secret key of your APP ID: put it in the settings").arg(subject()),
                    RefusalReason::InvalidKey);
    }
    // Trimmed once, because the signature and the appid field must hold the same ID.
    const QString appId = settings().account.trimmed();
    // A number from 0 to 999999999, drawn anew for each request. It goes into both the signature
    // and the form.
    const QString salt = QString::number(QRandomGenerator::global()->bounded(1000000000));
    Request request;
    request.url = endpoint(BaseAddressOf(settings(), {}), QStringLiteral("/api/trans/vip/translate"));
    request.verb = "POST";
    request.contentType = "application/x-www-form-urlencoded";
    // The signature covers the piece as it stands, while q carries it encoded. Its hex digits need
    // no encoding themselves.
    request.body = formField("q", piece) + '&' + formField("from", direction.source) + '&' +
                   formField("to", direction.target) + '&' + formField("appid", appId) + '&' + formField("salt", salt) +
                   "&sign=" + Signature(appId, piece, salt, key);
    const HttpReply reply = exchange(request, deadline);
    // Must come before the general check, which would report 300 to 399 as a plain failure.
    if (reply.status >= 300 && reply.status < 400)
        failRedirected(reply);
    // Any status but 200 ends here, other 2xx ones too. A 503 counts as the engine's failure, a
    // 404 as a plain one.
    if (reply.status != 200) {
        const QString reason = QString::fromLatin1(reply.reason.trimmed());
        throw error(english("%1 failed: HTTP %2 %3").arg(subject()).arg(reply.status).arg(reason),
                    reply.status >= 500 ? RefusalReason::EngineFailed : RefusalReason::Failed);
    }

    // A body that is not a JSON object gives an empty one: no code is found, and the missing
    // trans_result is reported further down.
    const QJsonObject top = QJsonDocument::fromJson(reply.body).object();
    const QString code = errorCodeOf(top.value(QLatin1String("error_code")));
    // Both a missing code and 52000 let the reply through to its results.
    if (!code.isEmpty() && code != u"52000") {
        const BaiduRefusal refusal = refusalFor(code);
        const QString message = top.value(QLatin1String("error_msg")).toString().trimmed();
        // One arg() call with all three values replaces them in a single pass, so a "%1" inside
        // Baidu's message stays text.
        QString sentence =
            english(refusal.sentence).arg(subject(), code, message.isEmpty() ? english("no reason given") : message);
        // For this reason the table's sentence is replaced by one that names the two languages,
        // without Baidu's message.
        if (refusal.reason == RefusalReason::PairUnsupported) {
            sentence =
                english("%1 does not translate from %2 to %3 (error %4)")
                    .arg(subject(), LanguageName(direction.sourceCode), LanguageName(direction.targetCode), code);
        }
        throw error(sentence, refusal.reason);
    }

    // One result a line, blank lines left out: each goes back to the line it came from.
    const QJsonValue results = top.value(QLatin1String("trans_result"));
    if (!results.isArray() || results.toArray().isEmpty())
        throw error(english("%1 sent a reply without a translation").arg(subject()), RefusalReason::EngineFailed);
    QStringList translated;
    // A result without dst adds an empty string, which keeps the count and so the match between
    // results and lines.
    for (const QJsonValue& result : results.toArray())
        translated.append(result.toObject().value(QLatin1String("dst")).toString());
    return IntoLinesOf(piece, translated);
}
