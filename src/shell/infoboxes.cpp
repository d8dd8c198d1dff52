#include "shell/infoboxes.h"

#include "shell/messageboxes.h"
#include "shell/quicklinks.h"

#include <QStringList>

bool IsEnglishByLanguageButton(const QString& languageButtonCaption)
{
    return languageButtonCaption == u"Language";
}

QString HelpText(bool english)
{
    // Both languages are shown as they are, whichever translator is installed.
    if (english) {
        return QStringList{
            QStringLiteral("Welcome to using Tramlex, the software is free! "),
            QStringLiteral(" and open software API calls Google translation to translate, so to be translated "
                           "correctly to ensure the normal IE "),
            QStringLiteral("access to Google online translation page, if the number of characters to be translated "
                           "more than software settings"),
            QStringLiteral("each time the maximum number of translation will be translated in multiple"),
            QStringLiteral("If you have questions, please feedback to the information in the mailbox or on QQ, and "
                           "welcome you to visit our flagship store Taobao"),
            QStringLiteral("Good luck with you."),
        }
            .join(QStringLiteral("\r\n"));
    }
    return QStringList{
        QStringLiteral("欢迎使用Tramlex，该软件完全免费!"),
        QStringLiteral("软件调用Google译开放API来翻译,因此要正确进行翻译必须确保IE能够正常"),
        QStringLiteral("访问Google在线翻译页面,若待翻译的字符数大于软件设置的"),
        QStringLiteral("每次最大翻译数，将会分多次翻译"),
        QStringLiteral("如有问题请反馈到关于信息中的邮箱或QQ,同时欢迎大家访问我们的淘宝旗舰店"),
        QStringLiteral("祝您好运!."),
    }
        .join(QStringLiteral("\r\n"));
}

QString AdvertisingTitle(bool english)
{
    return english ? QStringLiteral("Cooperation") : QStringLiteral("合作");
}

QString AdvertisingText(bool english)
{
    return (english ? QStringLiteral("Advertising investment, welcome to cooperate,QQ:")
                    : QStringLiteral("广告位招商，欢迎合作！QQ:")) +
           MakerContactNumber();
}

void ShowHelpBox(QWidget* owner, const QString& languageButtonCaption)
{
    MessageBoxes::plain(owner, QStringLiteral("Help"), HelpText(IsEnglishByLanguageButton(languageButtonCaption)));
}

void ShowAdvertisingBox(QWidget* owner, const QString& languageButtonCaption)
{
    const bool english = IsEnglishByLanguageButton(languageButtonCaption);
    MessageBoxes::information(owner, AdvertisingTitle(english), AdvertisingText(english));
}
