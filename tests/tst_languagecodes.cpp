// The one table of language codes, read by each of its users: the online servers'
// codes, the offline pairs' mode file names, the detector's codes and the names the
// service's reasons give.
#include "service/languagecodes.h"
#include "service/serviceprotocol.h"

#include <QTest>

namespace {

// "hr:1 sr:1": what a mode file's code stands for.
QString rankedText(const std::vector<RankedCatalogueCode>& codes)
{
    // Keeps the order of the codes, so a test also pins which comes first. An empty list gives an
    // empty string, which is how the rows below write "stands for nothing".
    QStringList parts;
    for (const RankedCatalogueCode& code : codes)
        parts.append(code.code + u':' + QString::number(code.rank));
    return parts.join(u' ');
}

} // namespace

// Each lookup has a function ending in _data that fills the rows and a function of the same name
// without it that runs once per row. The lookups differ on purpose in the spellings they accept:
// "he" reads as iw among the online codes and the mode file codes, but the detector's lookup hands
// it back unchanged. A change to the table for one user must therefore leave the others' rows as
// they are.
class TestLanguageCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlineCodes_data()
    {
        QTest::addColumn<QString>("catalogue");
        // The lists are compared in order, so a row fixes not only which codes are offered but
        // also which comes first.
        QTest::addColumn<QStringList>("online");
        // Both zh and zh-CN give the same list, which is why the read-back in onlineCodes() has to
        // expect zh-CN for zh.
        QTest::newRow("zh is Simplified") << "zh" << QStringList{"zh", "zh-Hans", "zh-CN"};
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"zh", "zh-Hans", "zh-CN"};
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"zh-Hant", "zt", "zh-TW"};
        QTest::newRow("iw: he first") << "iw" << QStringList{"he", "iw"};
        QTest::newRow("no: nb first") << "no" << QStringList{"nb", "no"};
        // Here the catalogue's own code leads, unlike iw and no, where the other code comes first.
        QTest::newRow("tl: tl first") << "tl" << QStringList{"tl", "fil"};
        // In mode files hrv, hbs and hbs_HR also stand for Croatian, but none of them may be
        // offered to an online server.
        QTest::newRow("hr: not by its mode file codes") << "hr" << QStringList{"hr"};
        QTest::newRow("en") << "en" << QStringList{"en"};
        // A code the table doesn't know is offered as it is, so the list is never empty for it.
        QTest::newRow("outside the catalogue") << "xx" << QStringList{"xx"};
    }
    void onlineCodes()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, online);
        QCOMPARE(OnlineCodesFor(catalogue), online);
        // Every code offered for a language reads back as that language ("zh" as zh-CN).
        for (const QString& code : online)
            QCOMPARE(CatalogueCodeForOnline(code), catalogue == u"zh" ? QStringLiteral("zh-CN") : catalogue);
    }

    void catalogueCodeForOnline_data()
    {
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("zh") << "zh"
                            << "zh-CN";
        QTest::newRow("zh-Hans") << "zh-Hans"
                                 << "zh-CN";
        QTest::newRow("zt") << "zt"
                            << "zh-TW";
        QTest::newRow("zh-Hant") << "zh-Hant"
                                 << "zh-TW";
        QTest::newRow("he") << "he"
                            << "iw";
        QTest::newRow("nb") << "nb"
                            << "no";
        QTest::newRow("fil") << "fil"
                             << "tl";
        // detectedCodes() expects no for the same code. Here it must come back unchanged, or an
        // online server's Nynorsk would pass for Norwegian in general.
        QTest::newRow("nn: the detector's alias only") << "nn"
                                                       << "nn";
        // The detector's lookup turns bs into hr; an online server's bs stays a code of its own.
        QTest::newRow("bs: the detector's alias only") << "bs"
                                                       << "bs";
        // apertiumCodes() reads heb as iw, but that spelling has no meaning among online codes.
        QTest::newRow("heb: a mode file's code only") << "heb"
                                                      << "heb";
        QTest::newRow("other") << "fr"
                               << "fr";
    }
    void catalogueCodeForOnline()
    {
        QFETCH(QString, online);
        QFETCH(QString, catalogue);
        QCOMPARE(CatalogueCodeForOnline(online), catalogue);
    }

    void apertiumCodes_data()
    {
        QTest::addColumn<QString>("apertium");
        // Each expected value is written as rankedText() writes it, code and rank with a colon
        // between them.
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("three letters") << "eng"
                                       << "en:0";
        QTest::newRow("two letters") << "es"
                                     << "es:0";
        QTest::newRow("Bokmal") << "nob"
                                << "no:0";
        QTest::newRow("Norwegian") << "nor"
                                   << "no:0";
        // nob and nor give no with rank 0, so a mode file for nno comes behind them with rank 1.
        QTest::newRow("Nynorsk second") << "nno"
                                        << "no:1";
        // One code can stand for two languages. Both get rank 1, so the files made for hrv, hbs_HR
        // or hbs_SR, with rank 0, come before it.
        QTest::newRow("Serbo-Croatian for both, second") << "hbs"
                                                         << "hr:1 sr:1";
        QTest::newRow("Serbo-Croatian, Croatian variant") << "hbs_HR"
                                                          << "hr:0";
        QTest::newRow("Serbo-Croatian, Serbian variant") << "hbs_SR"
                                                         << "sr:0";
        QTest::newRow("Croatian") << "hrv"
                                  << "hr:0";
        QTest::newRow("Hebrew") << "heb"
                                << "iw:0";
        QTest::newRow("Hebrew, two letters") << "he"
                                             << "iw:0";
        QTest::newRow("Tagalog") << "tgl"
                                 << "tl:0";
        // Being a catalogue code is not enough: no is refused here, while nob, nor and nno are
        // accepted.
        QTest::newRow("no two-letter Norwegian") << "no"
                                                 << "";
        // The online lookup reads nb as no; the two sets of aliases must not mix.
        QTest::newRow("no online alias") << "nb"
                                         << "";
        // Hebrew is reached by he or heb, and the result is iw, but iw itself is not a mode file's
        // code.
        QTest::newRow("no catalogue code of its own") << "iw"
                                                      << "";
        QTest::newRow("no two-letter Croatian") << "hr"
                                                << "";
        QTest::newRow("no Chinese") << "zh"
                                    << "";
        QTest::newRow("outside the catalogue") << "mkd"
                                               << "";
        // A variant is looked up whole. Only those in the table, such as hbs_HR, count; an unknown
        // one gives nothing and is not cut back to the part before the underscore.
        QTest::newRow("other variant") << "cat_valencia"
                                       << "";
    }
    void apertiumCodes()
    {
        QFETCH(QString, apertium);
        QFETCH(QString, catalogue);
        QCOMPARE(rankedText(CatalogueCodesForApertium(apertium)), catalogue);
    }

    void detectedCodes_data()
    {
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("zh") << "zh"
                            << "zh-CN";
        QTest::newRow("zh-Hant") << "zh-Hant"
                                 << "zh-TW";
        // This alias and the one for bs hold for detected codes only;
        // catalogueCodeForOnline_data() has the opposite rows.
        QTest::newRow("Nynorsk") << "nn"
                                 << "no";
        // The region is dropped here because this code has its own meaning in the table: sr-ME
        // gives sr.
        QTest::newRow("Montenegrin") << "sr-ME"
                                     << "sr";
        QTest::newRow("Bosnian") << "bs"
                                 << "hr";
        QTest::newRow("Hebrew as the detector spells it") << "iw"
                                                          << "iw";
        // Unknown spellings come back unchanged instead of empty, so he stays he although the
        // online lookup would make it iw.
        QTest::newRow("he: an online alias only") << "he"
                                                  << "he";
        QTest::newRow("zt: an online alias only") << "zt"
                                                  << "zt";
        // No detected language stays none; it must not turn into some default code.
        QTest::newRow("none") << ""
                              << "";
    }
    void detectedCodes()
    {
        QFETCH(QString, detected);
        QFETCH(QString, catalogue);
        QCOMPARE(CatalogueCodeForDetected(detected), catalogue);
    }

    // The locale database's spelling and the Chinese variants, as the reasons name them.
    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("Hebrew") << "iw"
                                << "Hebrew (iw)";
        QTest::newRow("Filipino") << "tl"
                                  << "Filipino (tl)";
        QTest::newRow("Norwegian") << "no"
                                   << "Norwegian Bokmal (no)";
        // Plain zh gets no variant in its name, even though onlineCodes() treats it as Simplified.
        QTest::newRow("Chinese") << "zh"
                                 << "Chinese (zh)";
        QTest::newRow("Simplified") << "zh-CN"
                                    << "Chinese (Simplified) (zh-CN)";
        QTest::newRow("Traditional") << "zh-TW"
                                     << "Chinese (Traditional) (zh-TW)";
        QTest::newRow("English") << "en"
                                 << "English (en)";
        // Without a known name the code stands alone, not doubled as "xx (xx)".
        QTest::newRow("unknown") << "xx"
                                 << "xx";
        // An empty code gives an empty name, with no empty brackets.
        QTest::newRow("empty") << ""
                               << "";
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LanguageName(code), name);
    }
};

// The lookups need no windows, so the test runs with a plain core application and no display.
QTEST_GUILESS_MAIN(TestLanguageCodes)
#include "tst_languagecodes.moc"
