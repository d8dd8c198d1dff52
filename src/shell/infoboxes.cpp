/*
 * Builds the help and advertising texts in English or Chinese and shows them in message boxes over
 * the owner widget. Both Show functions take the caption of the language button, turn it into one
 * flag and hand that flag to the text functions. Nothing is kept between calls, so a changed
 * caption takes effect with the next box opened.
 */
#include "shell/infoboxes.h"

#include "shell/messageboxes.h"
#include "shell/quicklinks.h"

#include <QStringList>

// The comparison is exact and case-sensitive: "language", a caption with a trailing space or an
// empty one all select Chinese. Rewording the button's English caption therefore needs the same
// change here.
bool IsEnglishByLanguageButton(const QString& languageButtonCaption)
{
    return languageButtonCaption == u"Language";
}

// Each list item is one paragraph; join puts a line break between them and none after the last.
QString HelpText(bool english)
{
    // Both languages are shown as they are, whichever translator is installed: the box
    // follows the language button's caption. What the program does, where a text goes, and
    // its keys.
    if (english) {
        return QStringList{
            QStringLiteral("Welcome to using Tramlex, the software is free! It translates the text of the upper "
                           "pane into the lower one."),
            QStringLiteral("On this computer, without a network: dictionaries (CC-CEDICT, ECDICT, FreeDict) for "
                           "words and phrases, OpenCC between Simplified and Traditional Chinese, and Apertium for "
                           "the language pairs installed; a Chinese or English sentence that no installed engine "
                           "translates gets a word-by-word gloss."),
            QStringLiteral("Online only when you choose a service under Services: LibreTranslate, MyMemory, DeepL, "
                           "Baidu Translate or a model server of your own. The text is then sent to that service; "
                           "a long text is sent in parts."),
            QStringLiteral("Keys: Ctrl+Space translates, Ctrl+Shift+S swaps the languages, Ctrl+Shift+C copies the "
                           "translation, Ctrl+R and Ctrl+Shift+R read the panes aloud, Ctrl+H opens the history, "
                           "Ctrl+Alt+Y translates the text selected in any program, F1 shows this help."),
            QStringLiteral("If you have questions or ideas, please write to the mailbox in About."),
        }
            .join(QStringLiteral("\r\n"));
    }
    // Reached only for Chinese. It holds the same five paragraphs in the same order as the English
    // list, so a change to a key or a service belongs in both.
    return QStringList{
        QStringLiteral("欢迎使用Tramlex，该软件完全免费！它把上方文本框中的文字翻译到下方文本框。"),
        QStringLiteral("在本机离线翻译，不需要网络：词典（CC-CEDICT、ECDICT、FreeDict）查单词和短语，OpenCC 转换简体和"
                       "繁体中文，Apertium 翻译已安装的语言对；没有已安装的引擎能翻译的中文或英文句子给出逐词释义。"),
        QStringLiteral("只有在“翻译服务”中选择了在线服务时才联网：LibreTranslate、MyMemory、DeepL、百度翻译或您自己的"
                       "模型服务器。文本会发送到该服务，长文本分段发送。"),
        QStringLiteral("快捷键：Ctrl+Space 翻译，Ctrl+Shift+S 交换语言，Ctrl+Shift+C 复制译文，Ctrl+R 和 Ctrl+Shift+R "
                       "朗读原文和译文，Ctrl+H 打开历史记录，Ctrl+Alt+Y 翻译任意程序中选中的文字，F1 显示本帮助。"),
        QStringLiteral("如有问题或建议，请发邮件到“关于”中的邮箱。"),
    }
        .join(QStringLiteral("\r\n"));
}

QString AdvertisingTitle(bool english)
{
    return english ? QStringLiteral("Cooperation") : QStringLiteral("合作");
}

QString AdvertisingText(bool english)
{
    // The parentheses matter: + binds tighter than ?:, so without them the number would be
    // appended to the Chinese text only.
    return (english ? QStringLiteral("Advertising investment, welcome to cooperate,QQ:")
                    : QStringLiteral("广告位招商，欢迎合作！QQ:")) +
           MakerContactNumber();
}

void ShowHelpBox(QWidget* owner, const QString& languageButtonCaption)
{
    // The title stays "Help" in both languages; only the text follows the caption.
    MessageBoxes::plain(owner, QStringLiteral("Help"), HelpText(IsEnglishByLanguageButton(languageButtonCaption)));
}

void ShowAdvertisingBox(QWidget* owner, const QString& languageButtonCaption)
{
    const bool english = IsEnglishByLanguageButton(languageButtonCaption);
    MessageBoxes::information(owner, AdvertisingTitle(english), AdvertisingText(english));
}
