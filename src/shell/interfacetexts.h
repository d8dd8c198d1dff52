#pragma once

#include <QCoreApplication>
#include <QString>

// The named texts that follow the interface language, read through the translator in
// force: English when none is installed, Chinese when the Chinese one is.
struct InterfaceTexts
{
    Q_DECLARE_TR_FUNCTIONS(InterfaceTexts)

public:
    QString TxtTitle;
    QString TxtDetectFailed;
    QString TxtDetectLanguage;
    QString TxtEnToZh;
    QString TxtZhToEn;
    QString TxtEnglish;
    QString TxtChinese;
    QString TxtTranslating;
    QString TxtTranslateDone;
    QString TxtTranslateFailed;
    QString TxtSetOk;
    QString TxtInformation;
    QString autoDetect; // the source entry whose language is found at each translation

    static InterfaceTexts current();
};

// Installs the Chinese translator, or removes it for English. Every widget then gets a
// LanguageChange event.
void InstallInterfaceTranslator(bool english);
