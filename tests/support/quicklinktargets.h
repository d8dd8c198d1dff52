#pragma once

#include "shell/quicklinks.h"

#include <QTest>

// Every quick link with the side-bar button that opens it and the address it opens, as
// rows of a _data function: columns "link" (QuickLink), "button" and "url".
inline void AddQuickLinkTargetRows()
{
    struct Target
    {
        QuickLink link;
        const char* button;
        const char* url;
    };
    static const Target kTargets[] = {
        {QuickLink::Google, "btn_google", "https://www.google.com/"},
        {QuickLink::GoogleTranslate, "btn_googleTrans", "https://translate.google.com/#"},
        {QuickLink::Baidu, "btn_baidu", "https://www.baidu.com/"},
        {QuickLink::Hao123, "btn_hao123", "https://www.hao123.com/"},
        {QuickLink::Portal163, "btn_163", "https://www.163.com/"},
        {QuickLink::Sohu, "btn_sohu", "https://www.sohu.com/"},
        {QuickLink::Taobao, "btn_taobao", "https://www.taobao.com/"},
        {QuickLink::MyShop, "btn_myshop", "https://shop.example.com/"},
        {QuickLink::SecondShop, "BitBtn1", "https://shop2.example.com/"},
        {QuickLink::MailToMaker, "btn_sendEmail", "mailto:tramlex@example.com"},
    };
    QTest::addColumn<QuickLink>("link");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("url");
    for (const Target& target : kTargets)
        QTest::newRow(target.button) << target.link << QString::fromLatin1(target.button)
                                     << QString::fromLatin1(target.url);
}
