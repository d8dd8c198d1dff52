#include "translation/onlinesetup.h"

#include "service/onlineenginesettings.h"
#include "translation/onlineenginechoice.h"
#include "translation/serviceconnection.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace {

QString hostOf(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return url.host().isEmpty() ? address : url.host();
}

} // namespace

bool IsLoopbackAddress(const QString& address)
{
    // By hand: QHostAddress::isLoopback is Qt Network's, which the window's libraries do not
    // link. The URL parser already spells an IPv4 address as four decimal numbers.
    QString host = QUrl::fromUserInput(address).host().toLower();
    if (host == u"localhost" || host == u"::1")
        return true;
    if (host.startsWith(u"::ffff:"))
        host = host.sliced(7); // an IPv4 address written as IPv6
    const QStringList numbers = host.split(u'.');
    if (numbers.size() != 4 || numbers.first() != u"127")
        return false;
    return std::all_of(numbers.begin(), numbers.end(), [](const QString& number) {
        bool ok = false;
        return number.toUInt(&ok) <= 255 && ok;
    });
}

QList<LocalModelServer> KnownLocalModelServers()
{
    return {
        {QStringLiteral("Ollama"), QStringLiteral("http://127.0.0.1:11434/v1"), {}},
        {QStringLiteral("llama.cpp"), QStringLiteral("http://127.0.0.1:8080/v1"), {}},
        {QStringLiteral("LM Studio"), QStringLiteral("http://127.0.0.1:1234/v1"), {}},
    };
}

OnlineEngineChoice ChoiceOfLocalServer(const LocalModelServer& server)
{
    OnlineEngineChoice choice;
    choice.engine = OnlineEngineTypeOf(OnlineEngineKind::ModelServer)->id;
    choice.address = server.address;
    choice.secret = QString();
    choice.model = server.model;
    return choice;
}

QString OnlineEngineTitle(const QString& engine, const QString& address)
{
    const OnlineEngineType* type = OnlineEngineTypeNamed(engine);
    if (!type)
        return {};
    const QString title = QCoreApplication::translate("OnlineSetup", type->name);
    return type->namedByAddress() ? title.arg(address) : title;
}

QString WhereTextsGo(const OnlineEngineChoice& choice, const QString& secret, bool builtInService)
{
    if (!builtInService) {
        return QCoreApplication::translate(
            "OnlineSetup", "The settings file names the translation services to use: every text goes to them, and this "
                           "choice takes part only once they are no longer named there.");
    }
    const OnlineEngineType* type = choice.type();
    if (!type) {
        return QCoreApplication::translate(
            "OnlineSetup", "No text leaves this computer: the dictionaries, script conversion and the offline engines "
                           "translate, and other directions are refused.");
    }
    OnlineEngineChoice withSecret = choice;
    withSecret.secret = secret;
    const QString address =
        BaseAddressOf(OnlineEngineSettingsFor(withSecret, kOnlineTestTimeoutMs), secret).toDisplayString();
    const QString title =
        type->namedByAddress()
            ? OnlineEngineTitle(choice.engine, address.isEmpty()
                                                   ? QCoreApplication::translate("OnlineSetup", "(no address yet)")
                                                   : address)
            : QCoreApplication::translate("OnlineSetup", "%1 (%2)")
                  .arg(OnlineEngineTitle(choice.engine, address), hostOf(address));
    if (IsLoopbackAddress(address)) {
        return QCoreApplication::translate("OnlineSetup",
                                           "Texts in directions the offline engines don't cover are sent to %1, which "
                                           "runs on this computer: no text leaves it.")
            .arg(title);
    }
    return QCoreApplication::translate(
               "OnlineSetup",
               "Texts in directions the offline engines don't cover are sent to %1; everything else stays on this "
               "computer.")
        .arg(title);
}

QString ChoiceProblem(const OnlineEngineChoice& choice, bool hasStoredSecret)
{
    using Need = OnlineEngineType::Need;
    const OnlineEngineType* type = choice.type();
    if (!type)
        return {};
    if (type->namedByAddress()) {
        if (choice.address.isEmpty())
            return QCoreApplication::translate("OnlineSetup", type->enterAddress);
        const QUrl url = QUrl::fromUserInput(choice.address);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            return QCoreApplication::translate("OnlineSetup", "The server address must be an http or https address.");
    }
    if (type->account == Need::Required && choice.account.isEmpty())
        return QCoreApplication::translate("OnlineSetup", type->enterAccount);
    if (type->model == Need::Required && choice.model.isEmpty())
        return QCoreApplication::translate("OnlineSetup", type->enterModel);
    const bool noSecret = !hasStoredSecret && choice.secret.value_or(QString()).isEmpty();
    if (type->secret == Need::Required && noSecret)
        return QCoreApplication::translate("OnlineSetup", type->enterSecret);
    return {};
}
