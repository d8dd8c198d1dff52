#include "service/serviceprotocol.h"

#include "languages/languagetable.h"
#include "service/languagemismatch.h"
#include "service/servicetext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <array>

namespace {

ServiceReply jsonReply(const QJsonValue& responseData, const QString& details, int responseStatus,
                       const std::optional<ServiceOutcome>& outcome = std::nullopt)
{
    QJsonObject top;
    top.insert(QLatin1String("responseData"), responseData);
    top.insert(QLatin1String("responseDetails"), details.isEmpty() ? QJsonValue() : QJsonValue(details));
    top.insert(QLatin1String("responseStatus"), responseStatus);
    if (outcome)
        top.insert(QLatin1String("outcome"), outcome->toJson());
    ServiceReply reply;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = QJsonDocument(top).toJson(QJsonDocument::Compact);
    return reply;
}

ServiceReply jsonRefusal(const QString& reason, int responseStatus = 400,
                         const std::optional<ServiceOutcome>& outcome = std::nullopt)
{
    return jsonReply(QJsonValue(), reason, responseStatus, outcome);
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;"));
}

ServiceReply pageRefusal(int status, const QString& reason)
{
    ServiceReply reply;
    reply.status = status;
    reply.reason = ReasonPhrase(reason);
    reply.contentType = "text/html; charset=utf-8";
    reply.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                "<body><p>%2</p></body></html>")
                     .arg(status)
                     .arg(htmlEscaped(reason))
                     .toUtf8();
    return reply;
}

QString languageName(const QString& code)
{
    const QLocale locale(LocaleCodeFor(code));
    if (locale.language() == QLocale::C || code.isEmpty())
        return code;
    QString name = QLocale::languageToString(locale.language());
    if (const QString variant = EnglishVariantOf(code); !variant.isEmpty())
        name += english(" (%1)").arg(variant);
    return QStringLiteral("%1 (%2)").arg(name, code);
}

// What is wrong with the protocol fields of a JSON request, or nothing.
std::optional<QString> versionProblem(const FormFields& fields)
{
    const std::optional<QString> version = FieldText(fields, "v");
    if (!version)
        return english("The protocol version (v) is missing; this service speaks version 1.0");
    if (*version != u"1.0")
        return english("The protocol version \"%1\" is not supported; this service speaks version 1.0").arg(*version);
    return std::nullopt;
}

// The text translated by the first engine that serves it, or why not: both protocols
// refuse with the same reason and status, and tell the same outcome.
struct Translation
{
    std::optional<QString> text;
    QString reason;
    int status = 400;
    ServiceOutcome outcome;
};

Translation refusal(RefusalReason why, const QString& reason, int status = 400)
{
    Translation translation{std::nullopt, reason, status, {}};
    translation.outcome.refusal = why;
    return translation;
}

Translation translateText(const ServiceEngines& engines, const QString& text, const QString& source,
                          const QString& target)
{
    if (source.isEmpty())
        return refusal(RefusalReason::UnknownSource,
                       english("The language of the text is not given; choose it, or have it detected first"));
    if (source == target) {
        Translation same{text, QString(), 200, {}};
        same.outcome.engine = QStringLiteral("none");
        return same;
    }
    try {
        const auto engine = engines.engineFor(text, source, target);
        if (!engine) {
            Translation uncovered =
                refusal(RefusalReason::UncoveredDirection, UncoveredDirectionReason(source, target));
            uncovered.outcome.offlineTargets = TargetsFrom(engines.directions(), source);
            uncovered.outcome.wordTargets = TargetsFrom(engines.wordAndPhraseDirections(), source);
            return uncovered;
        }
        // A text in another language than its source would come back unchanged, or
        // worse: say so instead.
        if (LanguageDetector* detector = engines.detector()) {
            if (const auto detected = MismatchedLanguage(*detector, text, source)) {
                Translation mismatch =
                    refusal(RefusalReason::LanguageMismatch,
                            english("The text is in %1, not in %2").arg(languageName(*detected), languageName(source)));
                mismatch.outcome.detectedLanguage = *detected;
                return mismatch;
            }
        }
        Translation done{engine->translate(text, source, target), QString(), 200, {}};
        done.outcome.engine = engine->id();
        done.outcome.engineName = engine->displayName();
        return done;
    } catch (const EngineError& e) {
        Translation failed = refusal(e.reason(), e.message(), 500);
        failed.outcome.engine = e.engine();
        failed.outcome.engineName = e.engineName();
        return failed;
    }
}

ServiceReply withOutcome(ServiceReply reply, const ServiceOutcome& outcome)
{
    reply.headers.append({QByteArray(kOutcomeHeader), outcome.toHeader()});
    return reply;
}

ServiceOutcome failedOutcome()
{
    ServiceOutcome outcome;
    outcome.refusal = RefusalReason::Failed;
    return outcome;
}

ServiceReply answerTranslate(const ServiceRequest& request, const ServiceEngines& engines)
{
    const FormFields fields = ParseFormFields(request.query);
    if (const auto problem = versionProblem(fields))
        return jsonRefusal(*problem, 400, failedOutcome());
    const std::optional<QString> text = FieldText(fields, "q");
    if (!text)
        return jsonRefusal(english("The text to translate (q) is missing"), 400, failedOutcome());
    // An empty source is the unknown language; an empty target is a malformed pair.
    const QString pair = FieldText(fields, "langpair").value_or(QString());
    const qsizetype bar = pair.indexOf(u'|');
    if (bar < 0 || bar == pair.size() - 1 || pair.indexOf(u'|', bar + 1) >= 0)
        return jsonRefusal(english("The language pair (langpair) must be SOURCE|TARGET"), 400, failedOutcome());
    const QString source = pair.left(bar);
    const QString target = pair.mid(bar + 1);
    const Translation translation = translateText(engines, *text, source, target);
    if (!translation.text)
        return jsonRefusal(translation.reason, translation.status, translation.outcome);
    QJsonObject data;
    data.insert(QLatin1String("translatedText"), EscapeTranslatedText(*translation.text));
    return jsonReply(data, QString(), 200, translation.outcome);
}

ServiceReply answerDetect(const ServiceRequest& request, const ServiceEngines& engines)
{
    const FormFields fields = ParseFormFields(request.query);
    if (const auto problem = versionProblem(fields))
        return jsonRefusal(*problem);
    const std::optional<QString> text = FieldText(fields, "q");
    if (!text)
        return jsonRefusal(english("The text whose language is asked for (q) is missing"));
    if (!engines.detector() && !engines.onlineEngine())
        return jsonRefusal(english("This service has no language detection installed"), 500);
    const Detection detection = engines.detect(*text);
    if (detection.language.isEmpty())
        return jsonReply(QJsonValue(), english("The language of the text could not be told"), 200);
    QJsonObject data;
    data.insert(QLatin1String("language"), detection.language);
    data.insert(QLatin1String("isReliable"), detection.isReliable);
    data.insert(QLatin1String("confidence"), detection.confidence);
    return jsonReply(data, QString(), 200);
}

ServiceReply answerWebForm(const ServiceRequest& request, const ServiceEngines& engines)
{
    const FormFields fields = ParseFormFields(request.body);
    const std::optional<QString> source = FieldText(fields, "sl");
    const std::optional<QString> target = FieldText(fields, "tl");
    const std::optional<QString> text = FieldText(fields, "text");
    // An empty sl is the unknown language; an empty tl is a malformed form.
    for (const auto& [field, value] : {std::pair{"sl", source}, std::pair{"tl", target}, std::pair{"text", text}}) {
        if (!value || (value->isEmpty() && field == std::string_view("tl")))
            return withOutcome(pageRefusal(400, english("The form field %1 is missing").arg(QLatin1String(field))),
                               failedOutcome());
    }
    const Translation translation = translateText(engines, *text, *source, *target);
    if (!translation.text)
        return withOutcome(pageRefusal(translation.status, translation.reason), translation.outcome);
    ServiceReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = ResultPage(*translation.text);
    return withOutcome(reply, translation.outcome);
}

// What a byte of a form stands for in an escape: a hex digit its value, "+" a blank, any
// other byte itself (of which an escape keeps the low four bits of the first).
constexpr std::array<unsigned char, 256> kEscapeValues = [] {
    std::array<unsigned char, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = static_cast<unsigned char>(c);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<unsigned char>(c - 'A' + 10);
    values['+'] = ' ';
    return values;
}();

// A name or value of a form in one pass: each "+" a blank, then each "%" followed by two
// more bytes an escape, read as QByteArray::fromPercentEncoding reads it (a "%" too near
// the end stays as it is). The text of a request comes this way: no copy before.
QByteArray decodedFormPart(QByteArrayView part)
{
    QByteArray decoded(part.size(), Qt::Uninitialized);
    const auto* from = reinterpret_cast<const unsigned char*>(part.data());
    const auto* const end = from + part.size();
    char* to = decoded.data();
    while (from < end) {
        if (*from == '%' && end - from > 2) {
            *to++ = static_cast<char>(((kEscapeValues[from[1]] & 0x0f) << 4) | kEscapeValues[from[2]]);
            from += 3;
        } else {
            *to++ = *from == '+' ? ' ' : static_cast<char>(*from);
            ++from;
        }
    }
    decoded.truncate(to - decoded.constData());
    return decoded;
}

} // namespace

FormFields ParseFormFields(QByteArrayView encoded)
{
    FormFields fields;
    qsizetype start = 0;
    while (start <= encoded.size()) {
        qsizetype end = encoded.indexOf('&', start);
        if (end < 0)
            end = encoded.size();
        const QByteArrayView item = encoded.sliced(start, end - start);
        if (!item.isEmpty()) {
            const qsizetype eq = item.indexOf('=');
            fields.append({decodedFormPart(eq < 0 ? item : item.first(eq)),
                           eq < 0 ? QByteArray() : decodedFormPart(item.sliced(eq + 1))});
        }
        start = end + 1;
    }
    return fields;
}

std::optional<QString> FieldText(const FormFields& fields, QByteArrayView name)
{
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name)
            return QString::fromUtf8(value);
    }
    return std::nullopt;
}

QString EscapeTranslatedText(const QString& text)
{
    // Clients decode "&#39;", "&amp;" and "&quot;" and nothing else: these three, and
    // only these, are escaped.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QLatin1String("&amp;");
        else if (c == u'\'')
            escaped += QLatin1String("&#39;");
        else if (c == u'"')
            escaped += QLatin1String("&quot;");
        else
            escaped += c;
    }
    return escaped;
}

QByteArray ResultPage(const QString& translation)
{
    // Each line is a span of its own that ends in its line break, so that every "<br>"
    // is followed at once by "</span>": readers that rewrite what follows a "<br>" up to
    // the next "</span>" find nothing to rewrite. Blanks are kept as they are.
    QString lines;
    const QStringList parts =
        QString(translation).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        lines += QLatin1String("<span>") + htmlEscaped(parts[i]) +
                 (i + 1 < parts.size() ? QLatin1String("<br></span>") : QLatin1String("</span>"));
    }
    return (QLatin1String("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tramlex</title></head>"
                          "<body><div id=gt-res-content><span id=result_box class=\"short_text\" "
                          "style=\"white-space:pre-wrap\">") +
            lines + QLatin1String("</span></div><div id=gt-res-tools></div></body></html>"))
        .toUtf8();
}

QString LanguageName(const QString& code)
{
    return languageName(code);
}

QString UncoveredDirectionReason(const QString& sourceCode, const QString& targetCode)
{
    return english("Translation from %1 to %2 needs an online translation service or an offline engine that is "
                   "not installed")
        .arg(languageName(sourceCode), languageName(targetCode));
}

QStringList TargetsFrom(const QStringList& directions, const QString& sourceCode)
{
    QStringList targets;
    const QString prefix = sourceCode + u'|';
    for (const QString& direction : directions) {
        if (direction.startsWith(prefix))
            targets.append(direction.mid(prefix.size()));
    }
    targets.removeDuplicates();
    return targets;
}

QByteArray ReasonPhrase(const QString& reason)
{
    QByteArray phrase;
    phrase.reserve(reason.size());
    for (const QChar c : reason) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            phrase += ' ';
        else if (u <= 0xff)
            phrase += static_cast<char>(u);
        else
            phrase += '?';
    }
    return phrase.simplified();
}

ServiceReply AnswerServiceRequest(const ServiceRequest& request, const ServiceEngines& engines)
{
    const bool json = request.path == QLatin1String(kTranslatePath) || request.path == QLatin1String(kDetectPath);
    if (json && request.method != "GET") {
        ServiceReply reply = jsonRefusal(english("Only GET is accepted here"), 405);
        reply.status = 405;
        reply.reason = "Method Not Allowed";
        return reply;
    }
    if (request.path == QLatin1String(kTranslatePath))
        return answerTranslate(request, engines);
    if (request.path == QLatin1String(kDetectPath))
        return answerDetect(request, engines);
    if (request.path == u"/") {
        if (request.method != "POST")
            return pageRefusal(405, english("Only the translation form is accepted here (POST)"));
        return answerWebForm(request, engines);
    }
    return pageRefusal(404, english("There is nothing at %1").arg(request.path));
}

ServiceReply TokenRefusal(const QString& path)
{
    const QString reason = english("This service answers only the program that started it");
    if (path == QLatin1String(kTranslatePath) || path == QLatin1String(kDetectPath)) {
        ServiceReply reply = jsonRefusal(reason, 403);
        reply.status = 403;
        reply.reason = ReasonPhrase(reason);
        return reply;
    }
    return pageRefusal(403, reason);
}

QByteArray SerializeReply(const ServiceReply& reply, bool closeConnection)
{
    QByteArray message;
    message.reserve(reply.body.size() + 256);
    message += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.contentType.isEmpty())
        message += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        message += name + ": " + value + "\r\n";
    message += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    message += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    if (closeConnection)
        message += "Connection: close\r\n";
    message += "\r\n";
    message += reply.body;
    return message;
}
