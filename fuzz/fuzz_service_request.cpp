// Whatever a client sends the built-in service: the query, the form body, the path and
// the method, through the real request handling, with stand-in engines (an echo for
// every direction, a fixed detector) so that no engine process runs.
#include "service/engines.h"
#include "service/plainchannel.h"
#include "service/refusal.h"
#include "service/serviceprotocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

class EchoEngine final : public TranslationEngine
{
public:
    bool covers(const QString& source, const QString& target) const override { return source != target; }
    QString id() const override { return QStringLiteral("echo"); }
    QString translate(const QString& text, const QString&, const QString&) override { return text; }
};

class FixedDetector final : public LanguageDetector
{
public:
    Detection detect(const QString& text) override
    {
        return text.isEmpty() ? Detection{} : Detection{QStringLiteral("en"), true, 0.5};
    }
};

const ServiceEngines& Engines()
{
    static ServiceEngines* engines = [] {
        auto* e = new ServiceEngines;
        e->addTranslationEngine(std::make_unique<EchoEngine>());
        e->setDetector(std::make_unique<FixedDetector>());
        return e;
    }();
    return *engines;
}

} // namespace

// Input: first byte picks method and path, then the query up to the first NUL, then the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype nul = input.indexOf('\0');
    ServiceRequest request;
    switch (data[0] % 5) {
    case 0:
        request = {"GET", QString::fromLatin1(kTranslatePath), {}, {}};
        break;
    case 1:
        request = {"GET", QString::fromLatin1(kDetectPath), {}, {}};
        break;
    case 2:
        request = {"POST", QStringLiteral("/"), {}, {}};
        break;
    case 3:
        request = {"PUT", QStringLiteral("/x"), {}, {}};
        break;
    default:
        request = {"POST", QString::fromLatin1(kPlainTranslatePath), {}, {}};
        break;
    }
    request.query = nul < 0 ? input : input.left(nul);
    request.body = nul < 0 ? QByteArray() : input.mid(nul + 1);

    const FormFields fields = ParseFormFields(request.query);
    (void)FieldText(fields, "q");
    const ServiceReply reply = AnswerServiceRequest(request, Engines());
    if (reply.status < 100 || reply.status > 599 || reply.reason.contains('\n') || reply.reason.contains('\r'))
        __builtin_trap(); // a reply must be a well-formed status line
    const QByteArray message = SerializeReply(reply, true);
    if (!message.startsWith("HTTP/1.1 "))
        __builtin_trap();
    // Every answer to a translation carries an outcome a program can read back: in the
    // JSON reply, or in one well-formed header of the form's reply.
    if (data[0] % 5 == 0) {
        const QJsonObject top = QJsonDocument::fromJson(reply.body).object();
        if (request.method == "GET" && !top.value(QLatin1String("outcome")).isObject())
            __builtin_trap();
    } else if (data[0] % 5 == 4) {
        // The plain channel's answer is one finished line that a program reads back.
        PlainAnswerReader reader;
        reader.feed(reply.body);
        if (!reader.answer().done || reader.malformed() || !reply.body.endsWith('\n'))
            __builtin_trap();
    } else if (data[0] % 5 == 2) {
        if (reply.headers.size() != 1 || reply.headers.first().first != kOutcomeHeader)
            __builtin_trap();
        const QByteArray& value = reply.headers.first().second;
        if (value.contains('\r') || value.contains('\n') || !ServiceOutcome::fromHeader(value))
            __builtin_trap();
    }
    return 0;
}
