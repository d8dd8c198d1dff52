/*
 * Turns one HTTP request into one reply for three protocols: JSON by GET, an HTML form by POST,
 * and the plain channel by POST. PrepareServiceRequest picks the protocol from the path, reads the
 * fields and chooses the engine; AnswerPreparedRequest then translates or detects. The
 * PreparedRequest carries everything between the two steps, so its lane can be asked for before
 * the slow part starts. Problems travel in it as values: a malformed request fills its reply, and
 * a text decided without running an engine fills settled. The last functions turn a reply into
 * HTTP bytes, either whole or as chunks.
 */
#include "service/serviceprotocol.h"

#include "languages/direction.h"
#include "languages/languagetable.h"
#include "service/languagemismatch.h"
#include "service/plainchannel.h"
#include "service/servicetext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>

#include <array>

namespace {

// The HTTP status stays at the reply's default of 200 whatever responseStatus says: a refusal with
// 500 goes out as HTTP 200 with 500 inside the body. Callers that want the HTTP status to differ
// set it on the result.
ServiceReply jsonReply(const QJsonValue& responseData, const QString& details, int responseStatus,
                       const std::optional<ServiceOutcome>& outcome = std::nullopt)
{
    QJsonObject top;
    top.insert(QLatin1String("responseData"), responseData);
    // Empty details become a JSON null, not an empty string.
    top.insert(QLatin1String("responseDetails"), details.isEmpty() ? QJsonValue() : QJsonValue(details));
    top.insert(QLatin1String("responseStatus"), responseStatus);
    // The key is left out altogether when no outcome is given, as in the replies to a detection.
    if (outcome)
        top.insert(QLatin1String("outcome"), outcome->toJson());
    ServiceReply reply;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = QJsonDocument(top).toJson(QJsonDocument::Compact);
    return reply;
}

// A status other than 200 puts the refusal's words into the status line as well as into the body,
// so such an answer needs its refusal filled in.
ServiceReply plainReply(const PlainAnswer& answer, int status)
{
    ServiceReply reply;
    reply.status = status;
    reply.reason = status == 200 ? QByteArray("OK") : ReasonPhrase(answer.refusal);
    reply.contentType = QByteArray(kPlainAnswerType) + "; charset=utf-8";
    reply.body = PlainLastLine(answer);
    return reply;
}

ServiceReply jsonRefusal(const QString& reason, int responseStatus = 400,
                         const std::optional<ServiceOutcome>& outcome = std::nullopt)
{
    return jsonReply(QJsonValue(), reason, responseStatus, outcome);
}

QString htmlEscaped(const QString& text)
{
    // toHtmlEscaped leaves the single quote alone, so it is added here. It has to come second:
    // done first, the "&" of "&#39;" would itself be escaped.
    return text.toHtmlEscaped().replace(u'\'', QLatin1String("&#39;"));
}

ServiceReply pageRefusal(int status, const QString& reason)
{
    ServiceReply reply;
    reply.status = status;
    reply.reason = ReasonPhrase(reason);
    reply.contentType = "text/html; charset=utf-8";
    // The reason goes in by the last arg, so a "%1" inside it (a requested path may hold one)
    // stays plain text and is not filled in.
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
    // QLocale falls back to the C locale for a code it does not know; the bare code is then the
    // best name there is.
    if (locale.language() == QLocale::C || code.isEmpty())
        return code;
    QString name = QLocale::languageToString(locale.language());
    // Where the code has a variant the name carries two brackets: the variant first, then the
    // code.
    if (const QString variant = EnglishVariantOf(code); !variant.isEmpty())
        name += english(" (%1)").arg(variant);
    return QStringLiteral("%1 (%2)").arg(name, code);
}

// What is wrong with the protocol fields of a JSON request, or nothing.
std::optional<QString> versionProblem(const FormFields& fields)
{
    // The text must match exactly: "1" is refused as unsupported. An empty "v=" counts as given,
    // so it gets the second reason, not the first.
    const std::optional<QString> version = FieldText(fields, "v");
    if (!version)
        return english("The protocol version (v) is missing; this service speaks version 1.0");
    if (*version != u"1.0")
        return english("The protocol version \"%1\" is not supported; this service speaks version 1.0").arg(*version);
    return std::nullopt;
}

// The missing text is what marks a failure: translationReply looks at text, and uses status only
// to fill in the refusal.
TextTranslation refusal(RefusalReason why, const QString& reason, int status = 400)
{
    TextTranslation translation{std::nullopt, reason, status, {}, std::nullopt};
    translation.outcome.refusal = why;
    return translation;
}

TextTranslation engineFailure(const EngineError& e, bool online)
{
    // The engine's own reason and words are kept, and its names are added, so that a client can
    // tell which engine failed. The status is 500, since the request itself was well formed.
    TextTranslation failed = refusal(e.reason(), e.message(), 500);
    failed.outcome.engine = e.engine();
    failed.outcome.engineName = e.engineName();
    failed.outcome.online = online;
    return failed;
}

// The language a text whose source is found automatically is taken to be in: the offline
// detector's when it is sure, else what the letters show (the detector's Chinese script
// kept), else its guess. The text never leaves the machine for this.
QString automaticLanguage(const QString& text, const ServiceEngines& engines)
{
    const QString byScript = LanguageByScript(text);
    LanguageDetector* detector = engines.detector();
    // Without a detector the empty Detection falls through both tests below, and the letters alone
    // decide. The result is empty when they show nothing either.
    const Detection detected = detector ? detector->detect(text) : Detection{};
    if (detected.isReliable && !detected.language.isEmpty())
        return detected.language;
    // Both agree on Chinese here though the detector is unsure, so its code is taken over the one
    // found by letters, as it may name the other script.
    if (IsChinese(detected.language) && IsChinese(byScript))
        return detected.language;
    return byScript.isEmpty() ? detected.language : byScript;
}

// A text that no engine takes from its source, whose letters show it is in another
// language (a word in Latin letters sent as Chinese): that is the cause to name.
std::optional<TextTranslation> letterMismatch(const PreparedRequest& prepared)
{
    const QString language = LanguageAgainstSource(prepared.text, prepared.source);
    if (language.isEmpty())
        return std::nullopt;
    TextTranslation mismatch =
        refusal(RefusalReason::LanguageMismatch,
                english("The text is in %1, not in %2").arg(languageName(language), languageName(prepared.source)));
    mismatch.outcome.detectedLanguage = language;
    return mismatch;
}

// What the refusal of an uncovered direction tells, so that a client can offer to set up
// an engine: where the offline engines take any text, and where words only.
void addUncoveredTargets(ServiceOutcome& outcome, const ServiceEngines& engines, const QString& source)
{
    outcome.offlineTargets = TargetsFrom(engines.directions(), source);
    outcome.wordTargets = TargetsFrom(engines.wordAndPhraseDirections(), source);
}

// A text no engine takes: the gloss of its words, where there is one.
EngineChoice glossChoice(const PreparedRequest& prepared, const ServiceEngines& engines)
{
    // There may be no gloss engine at all; the empty choice then leaves the direction uncovered.
    const std::shared_ptr<TranslationEngine>& gloss = engines.glossEngine();
    if (!gloss)
        return {};
    EngineOffer offered = gloss->offer(prepared.text, prepared.source, prepared.target);
    // An answer that came with the offer is kept in the choice, and translateChosen uses it
    // without asking the engine again.
    return offered.takes ? EngineChoice{gloss, std::move(offered.answer)} : EngineChoice{};
}

// Chooses the engine for the text once: what needs no engine, or none will take, is
// settled here.
void chooseEngine(PreparedRequest& prepared, const ServiceEngines& engines)
{
    // Set before anything can return, so that a text settled below still goes through
    // translateChosen. Left at Nothing, the answer would be an empty reply with status 200.
    prepared.asks = PreparedRequest::Asks::Translation;
    if (IsAutomaticSource(prepared.source)) {
        // The target can change along with the source, so everything below must use the fields of
        // prepared, not what the client sent.
        const Direction taken = AutomaticDirection(automaticLanguage(prepared.text, engines), prepared.target);
        prepared.source = taken.source;
        prepared.target = taken.target;
        prepared.automatic = true;
    }
    const QString& source = prepared.source;
    const QString& target = prepared.target;
    // Reached by a client that sent an empty source, and also by an automatic one for which no
    // language came out.
    if (source.isEmpty()) {
        prepared.settled =
            refusal(RefusalReason::UnknownSource,
                    english("The language of the text is not given; choose it, or have it detected first"));
        return;
    }
    // A text already in its target language succeeds unchanged, with "none" as the engine. Testing
    // this before the choice keeps engines from being asked for a direction such as "en|en".
    if (source == target) {
        TextTranslation same{prepared.text, QString(), 200, {}, std::nullopt};
        same.outcome.engine = QStringLiteral("none");
        prepared.settled = std::move(same);
        return;
    }
    try {
        // An empty choice is no error: it means that no engine takes the text. An EngineError
        // thrown here or by the gloss settles the text as failed, so that it does not leave the
        // preparation.
        prepared.choice = engines.choose(prepared.text, source, target);
        // With an automatic source the language came from the text itself, so there is no claim of
        // the client's to contradict.
        if (!prepared.choice.engine && !prepared.automatic) {
            // A text in another language than its source is told so, not glossed.
            if (std::optional<TextTranslation> mismatch = letterMismatch(prepared)) {
                prepared.settled = std::move(*mismatch);
                return;
            }
        }
        // The gloss is the last resort, asked only when no engine took the text and its letters do
        // not contradict the source.
        if (!prepared.choice.engine)
            prepared.choice = glossChoice(prepared, engines);
    } catch (const EngineError& e) {
        prepared.settled = engineFailure(e, false);
        return;
    }
    // After this block either settled or choice.engine is set, which translateChosen relies on.
    if (!prepared.choice.engine) {
        TextTranslation uncovered =
            refusal(RefusalReason::UncoveredDirection, UncoveredDirectionReason(source, target));
        addUncoveredTargets(uncovered.outcome, engines, source);
        prepared.settled = std::move(uncovered);
    }
}

// The text translated by the engine chosen, or why not. onPart gets the pieces of an
// answer that comes in parts.
TextTranslation translateChosen(const PreparedRequest& prepared, const ServiceEngines& engines, const PartSink& onPart)
{
    if (prepared.settled)
        return *prepared.settled;
    // This cannot be null: chooseEngine leaves an engine wherever it leaves settled empty. The
    // shared pointer in prepared keeps the engine alive for the whole call, the catch below
    // included.
    const TranslationEngine& engine = *prepared.choice.engine;
    // A text in another language than its source would come back unchanged, or
    // worse: say so instead. (A source found automatically is the text's own.)
    if (LanguageDetector* detector = prepared.automatic ? nullptr : engines.detector()) {
        // This comes before the look at choice.answer, so even a word whose answer is ready is
        // refused when the detector finds another language.
        if (const auto detected = MismatchedLanguage(*detector, prepared.text, prepared.source)) {
            TextTranslation mismatch = refusal(
                RefusalReason::LanguageMismatch,
                english("The text is in %1, not in %2").arg(languageName(*detected), languageName(prepared.source)));
            mismatch.outcome.detectedLanguage = *detected;
            return mismatch;
        }
    }
    try {
        // A ready answer is copied and the engine is not called, so onPart gets nothing and the
        // final reply carries the whole text. Otherwise the engine translates, in parts only if
        // onPart holds a function; such an answer has no dictionary entry.
        EngineAnswer answer =
            prepared.choice.answer
                ? *prepared.choice.answer
                : EngineAnswer{
                      onPart
                          ? prepared.choice.engine->translate(prepared.text, prepared.source, prepared.target, onPart)
                          : prepared.choice.engine->translate(prepared.text, prepared.source, prepared.target),
                      std::nullopt};
        TextTranslation done{std::move(answer.text), QString(), 200, {}, std::move(answer.entry)};
        done.outcome.engine = engine.id();
        done.outcome.engineName = engine.displayName();
        done.outcome.online = engine.isOnline();
        // A gloss stands in for a translation that needs an engine: the client may offer one.
        if (prepared.choice.engine == engines.glossEngine())
            addUncoveredTargets(done.outcome, engines, prepared.source);
        return done;
    } catch (const EngineError& e) {
        return engineFailure(e, engine.isOnline());
    }
}

// An HTML page has no field for the outcome, so the web form's replies carry it in a header; the
// other protocols put it in the body.
ServiceReply withOutcome(ServiceReply reply, const ServiceOutcome& outcome)
{
    reply.headers.append({QByteArray(kOutcomeHeader), outcome.toHeader()});
    return reply;
}

// The outcome of a request too malformed to reach an engine.
ServiceOutcome failedOutcome()
{
    ServiceOutcome outcome;
    outcome.refusal = RefusalReason::Failed;
    return outcome;
}

// Each protocol's request read into what it asks; a malformed one is refused at once.
void readJsonTranslate(PreparedRequest& prepared, const ServiceRequest& request, const ServiceEngines& engines)
{
    // Version, text and pair are checked in this order and the first problem is the one told. The
    // fields of prepared are filled only after all three, so a refused request keeps asks at
    // Nothing and is answered by its reply.
    const FormFields fields = ParseFormFields(request.query);
    if (const auto problem = versionProblem(fields)) {
        prepared.reply = jsonRefusal(*problem, 400, failedOutcome());
        return;
    }
    std::optional<QString> text = FieldText(fields, "q");
    if (!text) {
        prepared.reply = jsonRefusal(english("The text to translate (q) is missing"), 400, failedOutcome());
        return;
    }
    // An empty source is the unknown language; an empty target is a malformed pair.
    const QString pair = FieldText(fields, "langpair").value_or(QString());
    const qsizetype bar = pair.indexOf(u'|');
    // Exactly one bar, and not at the end. "ru|en" has it at 2 and passes; "|en" has it at 0 and
    // passes with an empty source; "ru|" has it at 2, the last place, and fails; "ru|en|de" fails
    // on its second bar.
    if (bar < 0 || bar == pair.size() - 1 || pair.indexOf(u'|', bar + 1) >= 0) {
        prepared.reply =
            jsonRefusal(english("The language pair (langpair) must be SOURCE|TARGET"), 400, failedOutcome());
        return;
    }
    prepared.text = std::move(*text);
    prepared.source = pair.left(bar);
    prepared.target = pair.mid(bar + 1);
    chooseEngine(prepared, engines);
}

// Works like readJsonTranslate without a pair or an engine; its refusals carry no outcome.
void readJsonDetect(PreparedRequest& prepared, const ServiceRequest& request)
{
    const FormFields fields = ParseFormFields(request.query);
    if (const auto problem = versionProblem(fields)) {
        prepared.reply = jsonRefusal(*problem);
        return;
    }
    std::optional<QString> text = FieldText(fields, "q");
    if (!text) {
        prepared.reply = jsonRefusal(english("The text whose language is asked for (q) is missing"));
        return;
    }
    // Nothing is detected yet: detectionReply does that in the second step, and lane() counts it
    // as quick.
    prepared.asks = PreparedRequest::Asks::Detection;
    prepared.text = std::move(*text);
}

void readWebForm(PreparedRequest& prepared, const ServiceRequest& request, const ServiceEngines& engines)
{
    const FormFields fields = ParseFormFields(request.body);
    std::optional<QString> source = FieldText(fields, "sl");
    std::optional<QString> target = FieldText(fields, "tl");
    std::optional<QString> text = FieldText(fields, "text");
    // An empty sl is the unknown language; an empty tl is a malformed form.
    for (const auto& [field, value] : {std::pair{"sl", &source}, std::pair{"tl", &target}, std::pair{"text", &text}}) {
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address. An empty text passes, as only tl must hold something.
        if (!*value || ((*value)->isEmpty() && field == std::string_view("tl"))) {
            prepared.reply = withOutcome(
                pageRefusal(400, english("The form field %1 is missing").arg(QLatin1String(field))), failedOutcome());
            return;
        }
    }
    prepared.text = std::move(*text);
    prepared.source = std::move(*source);
    prepared.target = std::move(*target);
    chooseEngine(prepared, engines);
}

void readPlain(PreparedRequest& prepared, const ServiceRequest& request, const ServiceEngines& engines, bool detect)
{
    QString problem;
    // The reader returns nothing for a body it cannot take and leaves its reason in problem, which
    // becomes the refusal.
    std::optional<PlainRequest> read = PlainRequest::fromJson(request.body, &problem);
    if (!read) {
        PlainAnswer refused;
        refused.refusal = problem;
        refused.outcome = failedOutcome();
        prepared.reply = plainReply(refused, 400);
        return;
    }
    prepared.text = std::move(read->text);
    prepared.source = std::move(read->source);
    prepared.target = std::move(read->target);
    // Detection chooses no engine, so source and target play no part in it.
    if (detect)
        prepared.asks = PreparedRequest::Asks::Detection;
    else
        chooseEngine(prepared, engines);
}

// Each protocol's reply to a translation.
ServiceReply translationReply(PreparedRequest::Protocol protocol, TextTranslation translation)
{
    switch (protocol) {
    case PreparedRequest::Protocol::Json: {
        if (!translation.text)
            return jsonRefusal(translation.reason, translation.status, translation.outcome);
        // The text is escaped for HTML and then put in JSON, so a client has to undo both: an
        // apostrophe arrives as "&#39;".
        QJsonObject data;
        data.insert(QLatin1String("translatedText"), EscapeTranslatedText(*translation.text));
        return jsonReply(data, QString(), 200, translation.outcome);
    }
    case PreparedRequest::Protocol::WebForm: {
        if (!translation.text)
            return withOutcome(pageRefusal(translation.status, translation.reason), translation.outcome);
        ServiceReply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = ResultPage(*translation.text);
        return withOutcome(reply, translation.outcome);
    }
    // Plain is the one case that leaves the switch; the others have returned by now.
    case PreparedRequest::Protocol::Plain:
        break;
    }
    PlainAnswer answer;
    answer.outcome = std::move(translation.outcome);
    if (translation.text) {
        answer.translation = std::move(*translation.text);
        // The dictionary entry goes out on the plain channel alone; the JSON and web form replies
        // drop it.
        answer.entry = std::move(translation.entry);
    } else {
        answer.refusal = translation.reason;
    }
    // A refused translation also goes out as 200, and translation.status is not used here: a plain
    // client has to look at the refusal in the body. This fits a streamed answer, whose 200 is
    // sent before the outcome is known.
    return plainReply(answer, 200);
}

ServiceReply detectionReply(PreparedRequest::Protocol protocol, const QString& text, const ServiceEngines& engines)
{
    const bool plain = protocol == PreparedRequest::Protocol::Plain;
    // Either one is enough to go on. The web form does not ask for detection, so a protocol other
    // than Plain means JSON below.
    if (!engines.detector() && !engines.onlineEngine()) {
        const QString reason = english("This service has no language detection installed");
        if (!plain)
            return jsonRefusal(reason, 500);
        PlainAnswer refused;
        refused.refusal = reason;
        return plainReply(refused, 200);
    }
    const Detection detection = engines.detect(text);
    if (plain) {
        PlainAnswer answer;
        answer.detection = detection;
        return plainReply(answer, 200);
    }
    // An undetermined language is not an error: JSON gets null data, an explanation and 200. The
    // plain branch above passes on the empty detection as it is.
    if (detection.language.isEmpty())
        return jsonReply(QJsonValue(), english("The language of the text could not be told"), 200);
    QJsonObject data;
    data.insert(QLatin1String("language"), detection.language);
    data.insert(QLatin1String("isReliable"), detection.isReliable);
    data.insert(QLatin1String("confidence"), detection.confidence);
    return jsonReply(data, QString(), 200);
}

// What a byte of a form stands for in an escape: a hex digit its value, "+" a blank, any
// other byte itself (of which an escape keeps the low four bits of the first).
constexpr std::array<unsigned char, 256> kEscapeValues = [] {
    // The table starts with each byte standing for itself, and the loops then overwrite the
    // digits: '7' becomes 7, 'a' and 'A' both 10. The order matters, as the first loop would wipe
    // out the others.
    std::array<unsigned char, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = static_cast<unsigned char>(c);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[c] = static_cast<unsigned char>(c - 'A' + 10);
    // A "+" inside an escape counts as the blank it would be had the plus signs been replaced
    // first.
    values['+'] = ' ';
    return values;
}();

// A name or value of a form in one pass: each "+" a blank, then each "%" followed by two
// more bytes an escape, read as QByteArray::fromPercentEncoding reads it (a "%" too near
// the end stays as it is). The text of a request comes this way: no copy before.
QByteArray decodedFormPart(QByteArrayView part)
{
    // Decoding never lengthens the text, since an escape turns three bytes into one, so the
    // input's size is enough room. The unset bytes left at the end are cut off below: "a%20b+c"
    // takes 7 and fills 5.
    QByteArray decoded(part.size(), Qt::Uninitialized);
    const auto* from = reinterpret_cast<const unsigned char*>(part.data());
    const auto* const end = from + part.size();
    char* to = decoded.data();
    while (from < end) {
        // More than two bytes left means that from[1] and from[2] can be read. "%41" gives (4 <<
        // 4) | 1 = 0x41, the letter A; a final "%4" is copied unchanged.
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
    // A start equal to the size is allowed: it yields an empty last item, which is skipped, and
    // the next start ends the loop. An empty input thus gives no fields, and "a=1&&b=2" gives two.
    while (start <= encoded.size()) {
        qsizetype end = encoded.indexOf('&', start);
        if (end < 0)
            end = encoded.size();
        const QByteArrayView item = encoded.sliced(start, end - start);
        if (!item.isEmpty()) {
            // Only the first "=" separates, so "q=a=b" has the value "a=b", and a lone "q" has an
            // empty one. Cutting comes before decoding, so "%26" and "%3D" in a value do not split
            // it.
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
    // A field without a value gives an empty string, not nothing. The readers depend on the
    // difference: an empty source is allowed, a missing one is refused.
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
    // One pass over the characters, so the "&" of an escape just added is not escaped again, as it
    // could be with replacements made one after another.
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
    // "\r\n" has to be replaced before the single "\r", or each such pair would make two line
    // breaks. An empty translation still splits into one empty part and gives one empty span.
    const QStringList parts =
        QString(translation).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // "a\nb" becomes "<span>a<br></span><span>b</span>": the last line gets no break. The
        // escaping is done on each part, so it does not touch the tags added here.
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
    // The bar belongs to the prefix, so that "zh" does not match "zh-TW|en". From "ru|en", "de|en"
    // and "ru|de" the source "ru" gives "en" and "de".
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

RequestLane PreparedRequest::lane() const
{
    // Every condition must hold for the long lane. Refusals, detections, settled texts, answers
    // ready from the choice and quick engines all stay in the quick one. The test of choice.engine
    // also guards the call after it.
    const bool longWork =
        asks == Asks::Translation && !settled && choice.engine && !choice.answer && !choice.engine->isQuick();
    return longWork ? RequestLane::Long : RequestLane::Quick;
}

PreparedRequest PrepareServiceRequest(const ServiceRequest& request, const ServiceEngines& engines)
{
    // asks starts at Nothing, so each branch below has to fill in reply or set asks through one of
    // the readers.
    PreparedRequest prepared;
    const QString& path = request.path;
    const bool json = path == QLatin1String(kTranslatePath) || path == QLatin1String(kDetectPath);
    const bool plain = path == QLatin1String(kPlainTranslatePath) || path == QLatin1String(kPlainDetectPath);
    // A path that is none of the four counts as WebForm, which covers the form's own path and
    // unknown ones; both are refused with an HTML page.
    prepared.protocol = json    ? PreparedRequest::Protocol::Json
                        : plain ? PreparedRequest::Protocol::Plain
                                : PreparedRequest::Protocol::WebForm;
    // The method is checked before any field is read, so a wrong one costs no choice of engine.
    // The plain paths get a JSON refusal here too, not a plain answer line.
    if ((json && request.method != "GET") || (plain && request.method != "POST")) {
        ServiceReply reply =
            jsonRefusal(json ? english("Only GET is accepted here") : english("Only POST is accepted here"), 405);
        // jsonRefusal puts 405 only in the body; the HTTP status needs setting as well.
        reply.status = 405;
        reply.reason = "Method Not Allowed";
        prepared.reply = std::move(reply);
    } else if (path == QLatin1String(kTranslatePath)) {
        readJsonTranslate(prepared, request, engines);
    } else if (path == QLatin1String(kDetectPath)) {
        readJsonDetect(prepared, request);
    } else if (plain) {
        readPlain(prepared, request, engines, path == QLatin1String(kPlainDetectPath));
    } else if (path == QLatin1String(kWebFormPath)) {
        if (request.method != "POST")
            prepared.reply = pageRefusal(405, english("Only the translation form is accepted here (POST)"));
        else
            readWebForm(prepared, request, engines);
    } else {
        prepared.reply = pageRefusal(404, english("There is nothing at %1").arg(path));
    }
    return prepared;
}

ServiceReply AnswerPreparedRequest(const PreparedRequest& prepared, const ServiceEngines& engines,
                                   const AnswerLineSink& onLine)
{
    switch (prepared.asks) {
    case PreparedRequest::Asks::Nothing:
        // A prepared request that asks for nothing has its reply; the default only stands in for
        // one that was never prepared.
        return prepared.reply.value_or(ServiceReply{});
    case PreparedRequest::Asks::Detection:
        return detectionReply(prepared.protocol, prepared.text, engines);
    case PreparedRequest::Asks::Translation:
        break;
    }
    PartSink onPart;
    // Only the plain channel can send parts ahead; for the others onPart stays empty and the
    // engine is asked for the whole text. The lambda holds onLine by reference, so it must not
    // outlive this call.
    if (onLine && prepared.protocol == PreparedRequest::Protocol::Plain)
        onPart = [&onLine](const QString& part) { onLine(PlainPartLine(part)); };
    TextTranslation translation = translateChosen(prepared, engines, onPart);
    // A client that sent an automatic source does not know the direction taken, so it is told
    // here, with refusals as well as translations.
    if (prepared.automatic) {
        translation.outcome.source = prepared.source;
        translation.outcome.target = prepared.target;
    }
    return translationReply(prepared.protocol, std::move(translation));
}

ServiceReply AnswerServiceRequest(const ServiceRequest& request, const ServiceEngines& engines)
{
    return AnswerPreparedRequest(PrepareServiceRequest(request, engines), engines);
}

// Works from the path alone, so nothing of the request is parsed and no engine is touched. Unlike
// other JSON refusals, this one has 403 both as HTTP status and in the body.
ServiceReply TokenRefusal(const QString& path)
{
    const QString reason = english("This service answers only the program that started it");
    if (path == QLatin1String(kTranslatePath) || path == QLatin1String(kDetectPath)) {
        ServiceReply reply = jsonRefusal(reason, 403);
        reply.status = 403;
        reply.reason = ReasonPhrase(reason);
        return reply;
    }
    if (path == QLatin1String(kPlainTranslatePath) || path == QLatin1String(kPlainDetectPath)) {
        PlainAnswer refused;
        refused.refusal = reason;
        ServiceReply reply = plainReply(refused, 403);
        reply.reason = ReasonPhrase(reason);
        return reply;
    }
    return pageRefusal(403, reason);
}

// The status is fixed at 200 because the head leaves before the result is known; a later failure
// can only be told in the body. No length is given, as the chunks carry their own.
QByteArray SerializeStreamHead(const QByteArray& contentType, bool closeConnection)
{
    QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
        "\r\nTransfer-Encoding: chunked\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    if (closeConnection)
        head += "Connection: close\r\n";
    return head + "\r\n";
}

QByteArray StreamChunk(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {}; // an empty chunk would end the reply
    // The size is written in hexadecimal and counts the bytes alone, without the line breaks
    // around them: 26 bytes start with "1a".
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

QByteArray SerializeReply(const ServiceReply& reply, bool closeConnection)
{
    QByteArray message;
    // The 256 is only room set aside for the head; a longer one makes the array grow.
    message.reserve(reply.body.size() + 256);
    message += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.contentType.isEmpty())
        message += "Content-Type: " + reply.contentType + "\r\n";
    // Names and values are written as they stand, so they must hold no line breaks.
    for (const auto& [name, value] : reply.headers)
        message += name + ": " + value + "\r\n";
    // The body is already encoded, so this counts bytes and not characters, as the receiver needs
    // to find the end of the message.
    message += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    message += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    if (closeConnection)
        message += "Connection: close\r\n";
    message += "\r\n";
    message += reply.body;
    return message;
}
