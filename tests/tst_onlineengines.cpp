// The online engines against fakes of their public APIs on 127.0.0.1: one table of
// what every engine must do, then what only one of them does.
#include "fakeonlineengines.h"
#include "testenv.h"

#include "service/baiduengine.h"
#include "service/onlineengine.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = OnlineEngineKind;

// None is left out because CreateOnlineEngine makes nothing for it. The data functions loop over
// this list, so a kind added here also needs entries in the codes and longLines tables of
// translates_data: without one, codes yields an empty list whose element 0 does not exist, and
// longLines yields 0 lines.
const QList<Kind> kEngines{Kind::LibreTranslate, Kind::MyMemory, Kind::DeepL, Kind::Baidu, Kind::ModelServer};

const char* nameOf(Kind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a new kind.
    // None leaves the switch and shares the final return with values outside the enumeration.
    switch (kind) {
    case Kind::LibreTranslate:
        return "LibreTranslate";
    case Kind::MyMemory:
        return "MyMemory";
    case Kind::DeepL:
        return "DeepL";
    case Kind::Baidu:
        return "Baidu";
    case Kind::ModelServer:
        return "model server";
    case Kind::None:
        break;
    }
    return "none";
}

// How a refusal comes about.
enum class Cause
{
    Reply,             // the engine answers the translation with the row's reply
    WrongSecret,       // the settings hold another key or secret than the engine's
    UnsupportedSource, // the row's source language is one the engine lacks
    Closed,            // nothing listens at the address
    Silent,            // the engine never answers
    TooLarge,          // the reply is over the size limit
    Redirected,        // the engine sends the request elsewhere
};

// One request's line breaks: each engine's text for one of its limits.
QString longText(int lines)
{
    // The number in a line makes it differ from its neighbours, so a piece that is lost, doubled
    // or swapped shows up when the texts are compared.
    QStringList text;
    for (int line = 1; line <= lines; ++line)
        text.append(u"第%1行：我的鼠标坏了。Line %1 of a long text that goes on."_s.arg(line));
    // The breaks stand between lines and not after the last one, which lets translates() rebuild
    // the text by joining the pieces with a line break.
    return text.join(u'\n');
}

} // namespace

// The macro has to stand at global scope, so the unnamed namespace closes before these lines and
// opens again after them. Without the declarations the three types could not be test data columns.
Q_DECLARE_METATYPE(OnlineEngineKind)
Q_DECLARE_METATYPE(RefusalReason)
Q_DECLARE_METATYPE(Cause)

namespace {

// A row of refusals_data: the engine answers the translation with this reply.
void addReplyRow(Kind kind, const char* name, int status, const QByteArray& body, RefusalReason reason)
{
    // The values must follow the order and types of the columns in refusals_data: kind, cause,
    // status, body, reason. The columns have to exist before this runs, so it can be called from
    // that data function only after its addColumn calls.
    QTest::addRow("%s: %s", nameOf(kind), name) << kind << Cause::Reply << status << body << reason;
}

// Model servers' refusals, in OpenAI's, Ollama's, vLLM's and DeepSeek's words, in a reply
// or amid a stream.
void modelServerRefusals()
{
    using R = RefusalReason;
    // Fixes the kind, so the rows below give just a name, a status, a body and the expected
    // reason.
    const auto reply = [](const char* name, int status, const QByteArray& body, R reason) {
        addReplyRow(Kind::ModelServer, name, status, body, reason);
    };
    reply("key refused", 401,
          "{\"error\":{\"message\":\"Incorrect API key provided: $SECRET\",\"type\":\"invalid_request_error\","
          "\"code\":\"invalid_api_key\"}}",
          R::InvalidKey);
    // The three 404 rows share a reason but not a shape: here the message sits inside an "error"
    // object, in the next row at the top level, and in the third the body is plain text that does
    // not parse as JSON.
    reply("model not pulled", 404,
          "{\"error\":{\"message\":\"model \\\"qwen2.5:7b-instruct\\\" not found, try pulling it first\","
          "\"type\":\"api_error\"}}",
          R::Failed);
    reply("model not served", 404,
          "{\"object\":\"error\",\"message\":\"The model `qwen2.5:7b-instruct` does not exist.\","
          "\"type\":\"NotFoundError\",\"code\":404}",
          R::Failed);
    reply("not the API's address", 404, "404 page not found", R::Failed);
    // This row and the next both come with 429, so the status cannot decide. The code in the body
    // does: rate_limit_exceeded means waiting helps, insufficient_quota means it does not.
    reply("slow down", 429,
          "{\"error\":{\"message\":\"Rate limit reached for requests\",\"type\":\"requests\","
          "\"code\":\"rate_limit_exceeded\"}}",
          R::RateLimited);
    reply("quota spent", 429,
          "{\"error\":{\"message\":\"You exceeded your current quota\",\"type\":\"insufficient_quota\","
          "\"code\":\"insufficient_quota\"}}",
          R::QuotaExhausted);
    // The body has neither type nor code here, which leaves the 402 status and the message to show
    // that the money has run out.
    reply("balance spent", 402, "{\"error\":{\"message\":\"Insufficient Balance\"}}", R::QuotaExhausted);
    reply("context too small", 400,
          "{\"error\":{\"message\":\"This model's maximum context length is 512 tokens\","
          "\"code\":\"context_length_exceeded\"}}",
          R::TextTooLong);
    reply("server error", 500, "{\"error\":{\"message\":\"llama runner process has terminated\"}}", R::EngineFailed);
    // The status is 200 and "Hal" has already arrived when the error comes. Text received so far
    // must not turn the reply into a success.
    reply("error amid the stream", 200,
          "data: {\"choices\":[{\"delta\":{\"content\":\"Hal\"}}]}\n\n"
          "data: {\"error\":{\"message\":\"Internal error with $SECRET\",\"type\":\"server_error\"}}\n\n",
          R::EngineFailed);
    // The body stops after one piece without the marker that ends a stream. Returning "Hal" would
    // pass off a cut translation as a full one.
    reply("stream without its end", 200, "data: {\"choices\":[{\"delta\":{\"content\":\"Hal\"}}]}\n\n",
          R::EngineFailed);
    // Well-formed JSON with status 200, but the empty array holds no first choice to read, so the
    // engine has to check before taking one.
    reply("no choices", 200, "{\"id\":\"chatcmpl-1\",\"choices\":[]}", R::EngineFailed);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the rows for
// the slot it is named after. The class has no fields: a test builds its own fake, settings and
// engine, so no row depends on what an earlier one left behind.
class TestOnlineEngines : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain before it creates the application object, so the folders are
    // redirected before anything can read or write the user's own settings.
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    // The table of engines: each row names its engine alone, its values go under keys and
    // a keyring entry of its own, a value it needs has words to ask for it, and the engine
    // made for its kind is the one the row names.
    void table()
    {
        using Need = OnlineEngineType::Need;
        // Starting with "none" makes an engine that takes this id fail as a duplicate. The key set
        // below starts with "OnlineEngine" for the same reason.
        QSet<QString> ids{u"none"_s}; // the offline choice
        QSet<QString> keys{u"OnlineEngine"_s};
        QSet<QString> entries;
        // Returns whether the name is new and records it in the same step, so passing one name
        // twice fails the second time. Empty names pass without being recorded, since an engine
        // may lack some of the keys and several engines may lack the same one.
        const auto once = [](QSet<QString>& names, const QString& name) {
            if (name.isEmpty())
                return true;
            const bool first = !names.contains(name);
            names.insert(name);
            return first;
        };
        for (const OnlineEngineType& type : OnlineEngineTypes()) {
            // The failure messages need a null-terminated string. Copying by pointer and length
            // gives one without relying on the id to end in a null itself.
            const QByteArray row(type.id.data(), type.id.size());
            QVERIFY2(!type.id.isEmpty() && once(ids, type.id) && QString(type.id) == QString(type.id).toLower(), row);
            // Addresses are compared, not contents: both lookups must return this very row of the
            // table, so an equal copy would fail.
            QCOMPARE(OnlineEngineTypeNamed(QString(type.id)), &type);
            QCOMPARE(OnlineEngineTypeOf(type.kind), &type);

            QVERIFY2(!type.addressKey.isEmpty(), row);
            // Key and need are tied in both directions. A key for a value the engine does not use
            // fails just as a needed value without a key does.
            QCOMPARE(type.accountKey.isEmpty(), type.account == Need::None);
            QCOMPARE(type.modelKey.isEmpty(), type.model == Need::None);
            QCOMPARE(type.secretKey.isEmpty(), type.secret == Need::None);
            QCOMPARE(type.keyringEntry.isEmpty(), type.secret == Need::None);
            // The free address, its settings key and the key suffix that selects it come together
            // or not at all.
            QCOMPARE(type.freeAddressKey.isEmpty(), type.freeAddress.isEmpty());
            QCOMPARE(type.freeKeySuffix.isEmpty(), type.freeAddress.isEmpty());
            // The set lives outside the loop over the engines, so this finds a key used twice
            // within one row as well as one shared by two engines, which would overwrite each
            // other's settings.
            for (QLatin1String key :
                 {type.addressKey, type.freeAddressKey, type.accountKey, type.modelKey, type.secretKey})
                QVERIFY2(once(keys, key), qPrintable(key));
            // A secret takes its entry and the entry's "-2" in turn.
            if (!type.keyringEntry.isEmpty()) {
                // Both names are reserved. If one engine's entry were "x", another engine could
                // use neither "x" nor "x-2".
                QVERIFY2(once(entries, type.keyringEntry) && once(entries, QString(type.keyringEntry) + u"-2"), row);
            }

            // The name holds a "%1" placeholder exactly when the engine is named by its address. A
            // stray placeholder would be shown to the user as it is, and a missing one would lose
            // the address.
            QVERIFY2(type.name && QByteArray(type.name).contains("%1") == type.namedByAddress(), row);
            QVERIFY2(!type.namedByAddress() || type.enterAddress, row);
            // Only Required values must have words that ask for them. An Optional one may go
            // without, because leaving it empty is no error.
            QVERIFY2(type.account != Need::Required || type.enterAccount, row);
            QVERIFY2(type.model != Need::Required || type.enterModel, row);
            QVERIFY2(type.secret != Need::Required || type.enterSecret, row);

            // Nothing but the kind is set, so an engine must be constructible without an address,
            // account, model or secret.
            OnlineEngineSettings settings;
            settings.kind = type.kind;
            const std::shared_ptr<OnlineEngine> engine = CreateOnlineEngine(settings);
            QVERIFY2(engine, row);
            QCOMPARE(engine->id(), QString(type.id));
            QCOMPARE(engine->kind(), type.kind);
            QVERIFY(engine->isOnline());
        }
        // None is the absence of an engine: both lookups and the factory, given default settings,
        // must return null for it.
        QVERIFY(!OnlineEngineTypeOf(OnlineEngineKind::None));
        QVERIFY(!OnlineEngineTypeNamed(u"none"));
        QVERIFY(!CreateOnlineEngine({}));
    }

    // Texts with line breaks and blanks around them come back line for line, in the
    // engine's codes for the direction; a text over the engine's limit goes in pieces
    // that each keep to it (the fakes refuse any that does not) and comes back whole. The
    // parts handed out on the way join to the translation.
    void translates_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("engineDirection");
        QTest::addColumn<bool>("inPieces");
        // The two texts hold what is easily lost: leading and trailing blanks, an empty line, a
        // final line break, and characters such as &, +, %, = and quotes that have a meaning of
        // their own in URLs, forms or JSON.
        const QString chinese = u"  软件和鼠标\n\n我的鼠标坏了。 \n"_s;
        const QString english = u"The mouse is broken.\n  Software & mice + 100% = \"fine\"?\n"_s;
        // Expected source and target codes by position: 0 for the Chinese row, 1 for the English
        // row, and 2, where present, for the long text.
        const QHash<Kind, QList<QStringList>> codes{
            {Kind::LibreTranslate, {{u"zh"_s, u"en"_s}, {u"en"_s, u"zh"_s}}},
            {Kind::MyMemory, {{u"zh-CN"_s, u"en"_s}, {u"en"_s, u"zh-TW"_s}}},
            {Kind::DeepL, {{u"ZH"_s, u"EN-US"_s}, {u"EN"_s, u"ZH-HANT"_s}}},
            {Kind::Baidu, {{u"zh"_s, u"en"_s}, {u"en"_s, u"cht"_s}}},
            // The instruction's names; "zh" is Chinese in either script.
            {Kind::ModelServer,
             {{u"Chinese (Simplified)"_s, u"English"_s},
              {u"English"_s, u"Chinese (Traditional)"_s},
              {u"Chinese"_s, u"English"_s}}},
        };
        // The counts must take the text over the engine's limit, or the inPieces check fails. A
        // line with a one-digit number has 46 characters, or 66 bytes in UTF-8, so the 12 lines
        // for MyMemory come to 569 characters with their breaks.
        const QHash<Kind, int> longLines{{Kind::LibreTranslate, 60},
                                         {Kind::MyMemory, 12},
                                         {Kind::DeepL, 1500},
                                         {Kind::Baidu, 150},
                                         {Kind::ModelServer, 60}};
        for (Kind kind : kEngines) {
            // The target has to fit entry 1 of codes. LibreTranslate is asked for zh-CN and
            // expected to send "zh"; the others are asked for zh-TW, which Baidu for example sends
            // as "cht".
            const QString target = kind == Kind::LibreTranslate ? u"zh-CN"_s : u"zh-TW"_s;
            QTest::addRow("%s: Chinese", nameOf(kind))
                << kind << chinese << u"zh-CN"_s << u"en"_s << codes[kind][0] << false;
            QTest::addRow("%s: English", nameOf(kind))
                << kind << english << u"en"_s << target << codes[kind][1] << false;
            // The source is plain "zh" here. Only the model server has an entry 2, because it
            // names that source "Chinese"; the rest fall back to entry 0, so for them "zh" and
            // "zh-CN" must give the same code.
            QTest::addRow("%s: long text", nameOf(kind)) << kind << longText(longLines[kind]) << u"zh"_s << u"en"_s
                                                         << codes[kind].value(2, codes[kind][0]) << true;
        }
    }
    void translates()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, engineDirection);
        QFETCH(bool, inPieces);
        FakeOnlineEngine fake(kind);
        const auto engine = CreateOnlineEngine(fake.settings());
        QVERIFY(engine->covers(source, target));
        QString translation;
        QStringList parts;
        try {
            translation =
                engine->translate(text, source, target, [&parts](const QString& part) { parts.append(part); });
        } catch (const EngineError& e) {
            // QFAIL also returns from the test, so the comparisons below do not run on an empty
            // translation.
            QFAIL(qPrintable(e.message()));
        }
        // The expected value is worked out from the whole text, so for a long one the engine must
        // put back the line breaks it took off at the cuts.
        QCOMPARE(translation, FakeOnlineEngine::FakeTranslation(text));
        QCOMPARE(parts.join(QString()), translation); // handed out as they came, in order
        QCOMPARE((QStringList{fake.lastSource(), fake.lastTarget()}), engineDirection);
        // Checked in both directions: a long text must take more than one request, and a short one
        // must not be cut without need.
        QCOMPARE(fake.texts().size() > 1, inPieces);
        if (inPieces)
            QCOMPARE(fake.texts().join(u'\n'), text); // cut at line breaks, each taken off its piece
    }

    void refusals_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<RefusalReason>("reason");
        using R = RefusalReason;
        const auto reply = addReplyRow;
        const auto cause = [](Kind kind, const char* name, Cause cause, R reason) {
            // Status 0 and the empty body just fill their columns. refusals() uses the two only
            // for Cause::Reply.
            QTest::addRow("%s: %s", nameOf(kind), name) << kind << cause << 0 << QByteArray() << reason;
        };
        for (Kind kind : kEngines) {
            cause(kind, "unsupported language", Cause::UnsupportedSource, R::PairUnsupported);
            cause(kind, "closed port", Cause::Closed, R::EngineUnreachable);
            cause(kind, "silent", Cause::Silent, R::EngineSilent);
            cause(kind, "reply too large", Cause::TooLarge, R::EngineFailed);
            cause(kind, "redirected", Cause::Redirected, R::EngineFailed);
            // MyMemory gets no wrong key row; what its user may give is an e-mail address, sent as
            // the account.
            if (kind != Kind::MyMemory)
                cause(kind, "wrong key", Cause::WrongSecret, R::InvalidKey);
        }
        // Each engine's documented refusals, some quoting the key back.
        const Kind lt = Kind::LibreTranslate;
        reply(lt, "key refused", 403, "{\"error\":\"Invalid API key: $SECRET\"}", R::InvalidKey);
        reply(lt, "slow down", 429, "{\"error\":\"Slowdown: 30 per 1 minute\"}", R::RateLimited);
        reply(lt, "server error", 500, "{\"error\":\"Cannot translate text: $SECRET\"}", R::EngineFailed);
        // Status 200 and valid JSON, but without the field that holds the translation. This must
        // be an error and not an empty translation.
        reply(lt, "no translation", 200, "{\"text\":\"x\"}", R::EngineFailed);
        const Kind mm = Kind::MyMemory;
        // MyMemory may refuse under HTTP 200, with the notice where the translation belongs. An
        // engine that trusted the HTTP status would hand the notice out as translated text.
        reply(mm, "quota spent", 200,
              "{\"responseData\":{\"translatedText\":\"MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS FOR "
              "TODAY. NEXT AVAILABLE IN 10 HOURS\"},\"quotaFinished\":true,\"responseStatus\":429}",
              R::QuotaExhausted);
        // The same refusal in another form: quotaFinished is null instead of true and
        // responseStatus is a string instead of a number. Both forms must lead to the same reason.
        reply(mm, "quota spent, HTTP 429", 429,
              "{\"responseData\":{\"translatedText\":\"MYMEMORY WARNING: YOU USED ALL AVAILABLE FREE TRANSLATIONS FOR "
              "TODAY.\"},\"quotaFinished\":null,\"responseStatus\":\"429\"}",
              R::QuotaExhausted);
        // This row and the next both report 403 inside the body, once as a string and once as a
        // number, so the notice's wording has to tell an unknown language from a text that is too
        // long.
        reply(mm, "invalid language", 200,
              "{\"responseData\":{\"translatedText\":\"'XX' IS AN INVALID TARGET LANGUAGE . EXAMPLE: LANGPAIR=EN|IT "
              "USING 2 LETTER ISO OR RFC3066 LIKE ZH-CN.\"},\"responseStatus\":\"403\"}",
              R::PairUnsupported);
        reply(mm, "text too long", 200,
              "{\"responseData\":{\"translatedText\":\"QUERY LENGTH LIMIT EXCEEDED. MAX ALLOWED QUERY : 500 "
              "CHARS\"},\"responseStatus\":403}",
              R::TextTooLong);
        // The body is HTML, so the reason has to come from the status without any JSON to read.
        reply(mm, "server error", 503, "<html>Service Unavailable</html>", R::EngineFailed);
        const Kind dl = Kind::DeepL;
        reply(dl, "key refused", 403, "{\"message\":\"Wrong key $SECRET\"}", R::InvalidKey);
        reply(dl, "quota exceeded", 456, "{\"message\":\"Quota exceeded\"}", R::QuotaExhausted);
        reply(dl, "too many requests", 429, "{\"message\":\"Too many requests\"}", R::RateLimited);
        reply(dl, "request too large", 413, "{\"message\":\"Request Entity Too Large\"}", R::TextTooLong);
        // A 400 alone does not say what was refused. The reason rests on the message, which names
        // the target_lang parameter.
        reply(dl, "target language", 400, "{\"message\":\"Value for 'target_lang' not supported.\"}",
              R::PairUnsupported);
        reply(dl, "internal error", 500, "{\"message\":\"Internal error\"}", R::EngineFailed);
        const Kind bd = Kind::Baidu;
        // The code serves as row name and as error_code. As the HTTP status is 200, the body alone
        // shows the refusal: baidu("54004", ...) sends "error_code":"54004" and expects
        // QuotaExhausted.
        const auto baidu = [&](const char* code, R reason) {
            reply(bd, code, 200, "{\"error_code\":\"" + QByteArray(code) + "\",\"error_msg\":\"refused with $SECRET\"}",
                  reason);
        };
        baidu("52001", R::EngineSilent);
        baidu("52002", R::EngineFailed);
        baidu("52003", R::InvalidKey);
        baidu("54003", R::RateLimited);
        baidu("54004", R::QuotaExhausted);
        baidu("54005", R::RateLimited);
        baidu("58000", R::Failed);
        baidu("58001", R::PairUnsupported);
        baidu("58002", R::EngineFailed);
        baidu("90107", R::Failed);
        // The code 54004 again, now as a JSON number. Read as a string only, it would come out
        // empty and the refusal would be missed.
        reply(bd, "error code as a number", 200, "{\"error_code\":54004,\"error_msg\":\"No money\"}",
              R::QuotaExhausted);
        modelServerRefusals();
    }
    void refusals()
    {
        QFETCH(Kind, kind);
        QFETCH(Cause, cause);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(RefusalReason, reason);
        FakeOnlineEngine fake(kind);
        OnlineEngineSettings settings = fake.settings();
        QString source = u"en"_s;
        // A cause changes the fake, the settings or the source language, and leaves the rest as in
        // a working translation. A refusal can then come only from what was changed.
        switch (cause) {
        case Cause::Reply:
            fake.refuseWith(FakeHttpServer::json(body, status));
            break;
        case Cause::WrongSecret:
            // Only this copy of the settings changes. The fake keeps its own secret and so sees a
            // key that does not match.
            settings.secret = u"not-the-key-0451"_s;
            break;
        case Cause::UnsupportedSource:
            source = kind == Kind::LibreTranslate ? u"ja"_s : kind == Kind::DeepL ? u"hr"_s : u"xx"_s;
            break;
        case Cause::Closed:
            settings.address.setPort(ClosedLoopbackPort());
            // DeepL picks between two addresses by the key, so both have to point at the closed
            // port. Otherwise the free one could still reach the fake.
            settings.freeAddress = settings.address;
            break;
        case Cause::Silent: {
            FakeHttpServer::Reply never;
            never.hang = true;
            fake.refuseWith(never);
            // Keeps the row to about a second; with the timeout left alone, the test would wait
            // for as long as the settings allow.
            settings.timeoutMs = 1000;
            break;
        }
        case Cause::TooLarge:
            // The reply is 5002 bytes against a limit of 4096. Blanks before a JSON value are
            // legal, so the body would parse, and its size is the one ground for refusing it.
            fake.refuseWith(FakeHttpServer::json(QByteArray(5000, ' ') + "{}"));
            settings.maxReplyBytes = 4096;
            break;
        case Cause::Redirected:
            fake.refuseWith(
                FakeHttpServer::status(301, "Moved Permanently", {{"Location", "http://127.0.0.1:1/elsewhere"}}));
            break;
        }
        // Made after the switch, since several causes change the settings first.
        const auto engine = CreateOnlineEngine(settings);
        try {
            const QString translation = engine->translate(u"Hello, my friend.\nHow are you?"_s, source, u"zh-CN"_s);
            QFAIL(qPrintable(u"translated as: "_s + translation));
        } catch (const EngineError& e) {
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.engine(), engine->id());
            QCOMPARE(e.engineName(), engine->displayName());
            QVERIFY2(e.message().contains(engine->displayName()), qPrintable(e.message()));
            // The service's raw notice may be quoted to the user only when the quota is in fact
            // the reason.
            QVERIFY2(!e.message().contains(u"MYMEMORY WARNING"_s) || reason == RefusalReason::QuotaExhausted,
                     qPrintable(e.message()));
            // The guard is needed because contains() is true for an empty string, which would fail
            // the engines that have no secret. With one set, the message must not show it, even
            // where the reply quotes the key back.
            if (!settings.secret.isEmpty())
                QVERIFY2(!e.message().contains(settings.secret), qPrintable(e.message()));
        }
        // Checked after the exception, because the reason alone does not prove that the user's
        // text stayed on the machine.
        if (cause == Cause::UnsupportedSource)
            QVERIFY(fake.texts().isEmpty()); // refused before any text left
        if (cause == Cause::Redirected)
            QCOMPARE(fake.texts().size(), 1); // not followed
    }

    // The signature is the MD5 of APP ID, text, salt and secret as Baidu documents it,
    // and it covers the very bytes of the text that the form carries.
    void baiduSignsTheTextItSends()
    {
        // A fixed sample with a known result. It pins the order of the four parts and that they
        // are joined without separators, which a check against the engine's own output could not
        // do.
        QCOMPARE(BaiduEngine::Signature(u"2015063000000001"_s, u"apple"_s, u"1435660288"_s, u"12345678"_s),
                 QByteArray("f89f9594663708c1605f3d736d01d2d4"));

        FakeOnlineEngine fake(Kind::Baidu);
        const auto engine = CreateOnlineEngine(fake.settings());
        // The text holds characters that the form must encode. The signature covers them
        // unencoded, so signing the encoded text would give another hash.
        const QString text = u"鼠标 & 键盘 + 100% = ok?"_s;
        QCOMPARE(engine->translate(text, u"zh-CN"_s, u"ja"_s), FakeOnlineEngine::FakeTranslation(text));
        const FakeHttpServer::Request& request = fake.server().requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QByteArray("/api/trans/vip/translate"));
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(FormValue(request.body, "q"), text);
        QCOMPARE(FormValue(request.body, "to"), u"jp"_s);
        // The engine chooses the salt, so the test takes it from the request and computes the
        // signature again from it.
        const QString salt = FormValue(request.body, "salt");
        QVERIFY(!salt.isEmpty());
        const QByteArray expected =
            QCryptographicHash::hash((u"20240101000000451"_s + text + salt + fake.secret()).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex();
        QCOMPARE(FormValue(request.body, "sign").toLatin1(), expected);
        // The secret may enter the request only through the hash.
        QVERIFY(!request.body.contains(fake.secret().toUtf8()));
    }

    // A key ending in ":fx" belongs to the free API, any other to the paid one.
    void deeplEndpointByKey()
    {
        FakeHttpServer pro;
        FakeHttpServer free;
        // Both servers give the same answer, so the translation cannot show which one was asked.
        // The recorded requests do.
        for (FakeHttpServer* server : {&pro, &free})
            server->setReply(FakeHttpServer::json("{\"translations\":[{\"text\":\"Hallo\"}]}"));
        OnlineEngineSettings settings;
        settings.kind = Kind::DeepL;
        // One address ends without a slash and the other with one. Both must lead to
        // /v2/translate, so joining the path may neither double the slash nor drop it.
        settings.address = QUrl(u"http://"_s + pro.hostAndPort());
        settings.freeAddress = QUrl(u"http://"_s + free.hostAndPort() + u"/"_s);
        for (const QString& key : {u"3c2b1a00-5e6f:fx"_s, u"3c2b1a00-5e6f"_s}) {
            settings.secret = key;
            QCOMPARE(CreateOnlineEngine(settings)->translate(u"Hello"_s, u"en"_s, u"de"_s), u"Hallo"_s);
        }
        // One request each proves the choice: two on one side would mean that the suffix was
        // ignored.
        QCOMPARE(free.requests().size(), 1);
        QCOMPARE(pro.requests().size(), 1);
        QCOMPARE(free.requests().first().header("Authorization"), QByteArray("DeepL-Auth-Key 3c2b1a00-5e6f:fx"));
        QCOMPARE(pro.requests().first().header("Authorization"), QByteArray("DeepL-Auth-Key 3c2b1a00-5e6f"));
        for (const FakeHttpServer* server : {&pro, &free}) {
            const FakeHttpServer::Request& request = server->requests().first();
            QCOMPARE(request.method + ' ' + request.path(), QByteArray("POST /v2/translate"));
            QVERIFY(request.header("Content-Type").startsWith("application/json"));
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(body.value(u"text"_s).toArray(), QJsonArray{u"Hello"_s});
            QCOMPARE(body.value(u"source_lang"_s).toString(), u"EN"_s);
            QCOMPARE(body.value(u"target_lang"_s).toString(), u"DE"_s);
        }
    }

    // The e-mail goes as de= when the user gave one; the quota's warning is never a
    // translation, whatever status comes with it.
    void myMemoryEmailAndQuota()
    {
        FakeOnlineEngine fake(Kind::MyMemory);
        OnlineEngineSettings settings = fake.settings();
        // "iw" is the old code for Hebrew. The request is expected to carry the current one, "he".
        CreateOnlineEngine(settings)->translate(u"Hello"_s, u"en"_s, u"iw"_s);
        const FakeHttpServer::Request& request = fake.server().requests().last();
        QCOMPARE(request.method + ' ' + request.path(), QByteArray("GET /get"));
        // Decoded before comparing, because "@" here and "|" below may be percent-encoded in the
        // URL.
        QCOMPARE(PercentDecoded(request.queryItem("de")), QByteArray("reader@example.org"));
        QCOMPARE(PercentDecoded(request.queryItem("langpair")), QByteArray("en|he"));

        settings.account.clear();
        CreateOnlineEngine(settings)->translate(u"Hello"_s, u"en"_s, u"de"_s);
        // The target language is "de" as well, but in langpair no equals sign follows it, so the
        // search finds just the e-mail parameter.
        QVERIFY(!fake.server().requests().last().target.contains("de="));

        // Here responseStatus says 200 and quotaFinished is absent, which leaves the text itself
        // as the sign of the refusal.
        fake.refuseWith(FakeHttpServer::json("{\"responseData\":{\"translatedText\":\"MYMEMORY WARNING: YOU USED ALL "
                                             "AVAILABLE FREE TRANSLATIONS FOR TODAY.\"},\"responseStatus\":200}"));
        QVERIFY_THROWS_EXCEPTION(EngineError, CreateOnlineEngine(settings)->translate(u"Hello"_s, u"en"_s, u"de"_s));
    }

    void splitForLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("inBytes");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("within the limit") << u"Short. Text."_s << 50 << false << QStringList{u"Short. Text."_s};
        // A limit of 0 means no limit, not pieces of no length.
        QTest::newRow("no limit") << u"Short. Text."_s << 0 << false << QStringList{u"Short. Text."_s};
        // The text has 17 characters and the limit is 14. The first line takes 12 with its break,
        // which stays at the end of the piece.
        QTest::newRow("lines first") << u"Aaaa. Bbbb.\nCccc."_s << 14 << false
                                     << QStringList{u"Aaaa. Bbbb.\n"_s, u"Cccc."_s};
        // "Aaaa. Bbbb. " is exactly 12 characters with its last blank, so a piece may fill the
        // limit completely.
        QTest::newRow("sentences") << u"Aaaa. Bbbb. Cccc."_s << 12 << false
                                   << QStringList{u"Aaaa. Bbbb. "_s, u"Cccc."_s};
        QTest::newRow("Chinese sentences")
            << u"你好。我们走吧。好的。"_s << 8 << false << QStringList{u"你好。我们走吧。"_s, u"好的。"_s};
        // There is no sentence to cut at, so words are used. "aaaa " has 5 characters and the next
        // word would make it 10, over the limit of 7.
        QTest::newRow("words") << u"aaaa bbbb cccc"_s << 7 << false << QStringList{u"aaaa "_s, u"bbbb "_s, u"cccc"_s};
        // An emoji takes two UTF-16 units. Cutting after two units would split the first one, so
        // the piece ends after "a" and is shorter than the limit.
        QTest::newRow("hard cut keeps pairs whole")
            << u"a\U0001F600\U0001F600"_s << 2 << false << QStringList{u"a"_s, u"\U0001F600"_s, u"\U0001F600"_s};
        // Three bytes a Chinese character: 24 bytes hold eight.
        QTest::newRow("Chinese sentences in bytes")
            << u"你好。我们走吧。好的。"_s << 24 << true << QStringList{u"你好。我们走吧。"_s, u"好的。"_s};
        // Both pieces are exactly 9 bytes: ü and ß take two each in the first, and the second has
        // three characters of three bytes.
        QTest::newRow("lines in bytes") << u"Grüße.\n你好。"_s << 9 << true << QStringList{u"Grüße.\n"_s, u"你好。"_s};
        // Two emoji need 8 bytes, over the limit of 6, so the first stands alone. The second takes
        // 4 and é takes 2, which fills the next piece exactly.
        QTest::newRow("hard cut in bytes")
            << u"\U0001F600\U0001F600é"_s << 6 << true << QStringList{u"\U0001F600"_s, u"\U0001F600é"_s};
    }
    void splitForLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, inBytes);
        QFETCH(QStringList, pieces);
        const auto unit = inBytes ? OnlineEngine::LimitUnit::Utf8Bytes : OnlineEngine::LimitUnit::Characters;
        const QStringList split = OnlineEngine::splitForLimit(text, limit, unit);
        QCOMPARE(split, pieces);
        // Joining without a separator must give the text back, so the splitter keeps blanks and
        // breaks inside the pieces; removing them is up to the engine.
        QCOMPARE(split.join(QString()), text);
    }
};

// The engines need an event loop but no windows, so a core application will do. The moc file is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestOnlineEngines)
#include "tst_onlineengines.moc"
