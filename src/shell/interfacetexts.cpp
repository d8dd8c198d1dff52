/*
 * Looks up the interface's named texts and switches their language by installing or removing two
 * Qt translators. The struct holds the strings found at the time of the call, so current() has to
 * be called again after InstallInterfaceTranslator.
 */
#include "shell/interfacetexts.h"

#include <QLibraryInfo>
#include <QTranslator>

InterfaceTexts InterfaceTexts::current()
{
    InterfaceTexts t;
    t.TxtTitle = tr("Tramlex V1.5");
    t.TxtDetectFailed = tr("Detect language is failed.");
    t.TxtDetectLanguage = tr("Detect Language");
    t.TxtEnToZh = tr("English-->Chinese");
    t.TxtZhToEn = tr("Chinese-->English");
    t.autoDetect = tr("Auto-detect");
    // The second argument is part of the lookup key, so the translation needs the same one.
    // FillLanguageLists and SelectQuickDirection search the lists for this text.
    t.TxtEnglish = tr("English", "language name searched for in the language lists");
    t.TxtChinese = tr("Chinese", "language name searched for in the language lists");
    t.TxtTranslating = tr("Translating...");
    t.TxtTranslateDone = tr("Finish translating");
    t.TxtTranslateFailed = tr("Translation failed");
    t.TxtSetOk = tr("Setting successfully");
    t.TxtInformation = tr("Information");
    return t;
}

void InstallInterfaceTranslator(bool english)
{
    // The program's own texts, and Qt's (standard buttons, the file dialog, the edit
    // menus) from the system's Qt translations.
    static QTranslator* chinese = nullptr;
    static QTranslator* qtChinese = nullptr;
    // Both files are loaded once, at the first call, even for English. The application object must
    // exist by then, as it becomes the translators' owner.
    if (!chinese) {
        chinese = new QTranslator(QCoreApplication::instance());
        if (!chinese->load(QStringLiteral(":/i18n/tramlex_zh_CN.qm")))
            qWarning("The Chinese interface texts are missing from the program's resources.");
        qtChinese = new QTranslator(QCoreApplication::instance());
        if (!qtChinese->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qWarning("Qt's Chinese texts are not installed (qt6-translations-l10n); its buttons stay English.");
    }
    // Removing first keeps a repeated call for Chinese from installing a translator twice.
    for (QTranslator* translator : {chinese, qtChinese}) {
        QCoreApplication::removeTranslator(translator);
        if (!english)
            QCoreApplication::installTranslator(translator);
    }
}
