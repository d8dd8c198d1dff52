#include "translation/onlinesetup.h"

#include "service/onlineenginesettings.h"
#include "settings/onlineenginechoice.h"
#include "translation/serviceconnection.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

QString hostOf(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    return url.host().isEmpty() ? address : url.host();
}

} // namespace

QString OnlineEngineTitle(const QString& engine, const QString& address)
{
    if (engine == QStringView(OnlineEngineId::LibreTranslate))
        return QCoreApplication::translate("OnlineSetup", "the translation server %1").arg(address);
    if (engine == QStringView(OnlineEngineId::MyMemory))
        return QCoreApplication::translate("OnlineSetup", "MyMemory");
    if (engine == QStringView(OnlineEngineId::DeepL))
        return QCoreApplication::translate("OnlineSetup", "DeepL API");
    if (engine == QStringView(OnlineEngineId::Baidu))
        return QCoreApplication::translate("OnlineSetup", "Baidu Translate");
    return {};
}

QString WhereTextsGo(const OnlineEngineChoice& choice, const QString& secret, bool builtInService)
{
    if (!builtInService) {
        return QCoreApplication::translate(
            "OnlineSetup", "The settings file names the translation services to use: every text goes to them, and this "
                           "choice takes part only once they are no longer named there.");
    }
    if (!choice.isOnline()) {
        return QCoreApplication::translate(
            "OnlineSetup", "No text leaves this computer: the dictionaries, script conversion and the offline engines "
                           "translate, and other directions are refused.");
    }
    OnlineEngineChoice withSecret = choice;
    withSecret.secret = secret;
    const QString address =
        BaseAddressOf(OnlineEngineSettingsFor(withSecret, kOnlineTestTimeoutMs), secret).toDisplayString();
    const QString title =
        choice.engine == QStringView(OnlineEngineId::LibreTranslate)
            ? OnlineEngineTitle(choice.engine, address.isEmpty()
                                                   ? QCoreApplication::translate("OnlineSetup", "(no address yet)")
                                                   : address)
            : QCoreApplication::translate("OnlineSetup", "%1 (%2)")
                  .arg(OnlineEngineTitle(choice.engine, address), hostOf(address));
    return QCoreApplication::translate(
               "OnlineSetup",
               "Texts in directions the offline engines don't cover are sent to %1; everything else stays on this "
               "computer.")
        .arg(title);
}

QString ChoiceProblem(const OnlineEngineChoice& choice, bool hasStoredSecret)
{
    const bool noSecret = !hasStoredSecret && choice.secret.value_or(QString()).isEmpty();
    if (choice.engine == QStringView(OnlineEngineId::LibreTranslate)) {
        if (choice.address.isEmpty())
            return QCoreApplication::translate("OnlineSetup", "Enter the address of the translation server.");
        const QUrl url = QUrl::fromUserInput(choice.address);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            return QCoreApplication::translate("OnlineSetup", "The server address must be an http or https address.");
    }
    if (choice.engine == QStringView(OnlineEngineId::DeepL) && noSecret)
        return QCoreApplication::translate("OnlineSetup", "Enter the DeepL API authentication key.");
    if (choice.engine == QStringView(OnlineEngineId::Baidu)) {
        if (choice.account.isEmpty())
            return QCoreApplication::translate("OnlineSetup", "Enter the APP ID of your Baidu Translate account.");
        if (noSecret)
            return QCoreApplication::translate("OnlineSetup", "Enter the secret key of your Baidu Translate account.");
    }
    return {};
}
