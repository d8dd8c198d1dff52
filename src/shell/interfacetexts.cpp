#include "shell/interfacetexts.h"

#include <QTranslator>

InterfaceTexts InterfaceTexts::current()
{
    InterfaceTexts t;
    t.TxtTitle = tr("Tramlex V1.5");
    t.TxtDetectFailed = tr("Detect language is failed.");
    t.TxtDetectLanguage = tr("Detect Language");
    t.TxtEnToZh = tr("English-->Chinese");
    t.TxtZhToEn = tr("Chinese-->English");
    t.TxtEnglish = tr("English", "language name searched for in the language lists");
    t.TxtChinese = tr("Chinese", "language name searched for in the language lists");
    t.TxtTranslating = tr("Translating...");
    t.TxtTranslateDone = tr("Finish translating");
    t.TxtTranslateFailed = tr("Translation failed");
    t.TxtSetOk = tr("Setting successfully");
    t.TxtInformation = tr("Information");
    return t;
}

void InstallInterfaceTranslator(bool aIsEnglish)
{
    static QTranslator* chinese = nullptr;
    if (!chinese) {
        chinese = new QTranslator(QCoreApplication::instance());
        if (!chinese->load(QStringLiteral(":/i18n/tramlex_zh_CN.qm")))
            qWarning("The Chinese interface texts are missing from the program's resources.");
    }
    QCoreApplication::removeTranslator(chinese);
    if (!aIsEnglish)
        QCoreApplication::installTranslator(chinese);
}
