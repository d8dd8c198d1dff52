// The one table of the catalogue's languages, read by each of its users: the catalogue's
// lines, the online servers' codes, the offline pairs' mode file names, the FreeDict
// databases' codes, the detector's codes, the scripts of Chinese, the detector's
// look-alikes and the names the service's reasons give; and the rule of the automatic
// direction built on it.
#include "languages/direction.h"
#include "languages/languagetable.h"
#include "service/languagemismatch.h"
#include "service/serviceprotocol.h"
#include "translation/catalogue.h"

#include <QTest>

namespace {

// "hr:1 sr:1": what a mode file's code stands for.
QString rankedText(const std::vector<RankedCatalogueCode>& codes)
{
    // The codes keep the order in which they were handed over, so a comparison with this text
    // checks order and rank together. An empty list gives an empty text, which is what the rows
    // expecting no code compare with.
    QStringList parts;
    for (const RankedCatalogueCode& code : codes)
        parts.append(code.code + u':' + QString::number(code.rank));
    return parts.join(u' ');
}

} // namespace

// Qt Test runs the private slots as tests. A slot named with the suffix _data runs before the slot
// it is named after and fills the rows, and the test then runs once for each row. The two names
// therefore have to change together. A row's values are bound to the columns by position, so their
// order and types must follow the addColumn calls.
class TestLanguageTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The table's codes are the catalogue's as the catalogue's parse reads them, row by row.
    void catalogueCodes()
    {
        // This goes through the catalogue's own parser rather than a list of codes written out
        // here, so a difference between the parsed lines and the language table shows up as a
        // failure.
        const LanguageRecords records = ParseCatalogue(CatalogueLines());
        // The 36 language codes below and one record with an empty code, which comes last.
        QCOMPARE(records.size(), std::size_t(37));
        QStringList codes;
        for (const auto& record : records) {
            // The check goes both ways: a record with a code must be known to the table, and the
            // record with the empty code must not be.
            QCOMPARE(IsCatalogueCode(record->LanCode), !record->LanCode.isEmpty());
            codes.append(record->LanCode);
        }
        // The joined text fixes the order of the records as well as their codes. Its trailing
        // space is meant: the last record's code is empty, so the join ends with a separator and
        // nothing after it. Without the space the comparison fails.
        QCOMPARE(codes.join(u' '),
                 QStringLiteral("ar bg zh zh-CN zh-TW ca hr cs da nl en tl fi fr de el iw hi id it ja "
                                "ko lv lt no pl pt ro ru es sr sk sl sv uk vi "));
        // Codes are matched by exact letter case, and an online alias is not a catalogue code: the
        // row for Hebrew is "iw", although "he" is offered to servers.
        QVERIFY(!IsCatalogueCode(QStringLiteral("zh-cn")));
        QVERIFY(!IsCatalogueCode(QStringLiteral("he")));
    }

    void onlineCodes_data()
    {
        // The list column is compared element by element, so the order in which codes are offered
        // is part of what is expected: for "iw" the answer must be "he" and then "iw", not the
        // reverse.
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QStringList>("online");
        // "zh" and "zh-CN" give the same list, so the way back cannot tell them apart. The test
        // below therefore expects "zh-CN" for both.
        QTest::newRow("zh is Simplified") << "zh" << QStringList{"zh", "zh-Hans", "zh-CN"};
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"zh", "zh-Hans", "zh-CN"};
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"zh-Hant", "zt", "zh-TW"};
        QTest::newRow("iw: he first") << "iw" << QStringList{"he", "iw"};
        QTest::newRow("no: nb first") << "no" << QStringList{"nb", "no"};
        QTest::newRow("tl: tl first") << "tl" << QStringList{"tl", "fil"};
        // The mode files know Croatian as "hrv" and "hbs_HR", as the apertiumCodes rows show;
        // neither may turn up among the codes for servers.
        QTest::newRow("hr: not by its mode file codes") << "hr" << QStringList{"hr"};
        QTest::newRow("en") << "en" << QStringList{"en"};
        // A code the table lacks is passed on as a list of itself alone, not as an empty list.
        QTest::newRow("outside the catalogue") << "xx" << QStringList{"xx"};
    }
    void onlineCodes()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, online);
        // If this comparison fails the slot returns at once, so the round trip below runs over a
        // list already known to equal the table's.
        QCOMPARE(OnlineCodesFor(catalogue), online);
        // Every code offered for a language reads back as that language ("zh" as zh-CN).
        for (const QString& code : online)
            QCOMPARE(CatalogueCodeForOnline(code), catalogue == u"zh" ? QStringLiteral("zh-CN") : catalogue);
    }

    void catalogueCodeForOnline_data()
    {
        // These rows include aliases that must not be read here. A code that is no online alias
        // comes back unchanged, so the expected value of such a row equals its input.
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
        // The same "nn" becomes "no" through CatalogueCodeForDetected, and "bs" there becomes
        // "hr". The aliases of the two lookups are kept apart, and merging them would break this
        // row and the next.
        QTest::newRow("nn: the detector's alias only") << "nn"
                                                       << "nn";
        QTest::newRow("bs: the detector's alias only") << "bs"
                                                       << "bs";
        // CatalogueCodesForApertium and CatalogueCodeForIso3 both read "heb" as "iw", but here it
        // stays as it is.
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
        // The second column holds the text rankedText() builds: codes with their ranks, parted by
        // spaces. An empty text means that the mode file code stands for no catalogue language.
        QTest::addColumn<QString>("apertium");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("three letters") << "eng"
                                       << "en:0";
        QTest::newRow("two letters") << "es"
                                     << "es:0";
        QTest::newRow("Bokmal") << "nob"
                                << "no:0";
        QTest::newRow("Norwegian") << "nor"
                                   << "no:0";
        // Nynorsk reads as Norwegian at rank 1, while "nob" and "nor" have rank 0, so a caller can
        // tell the closer code from the substitute.
        QTest::newRow("Nynorsk second") << "nno"
                                        << "no:1";
        // One mode file code can stand for two languages, which is why the lookup returns a list.
        // Croatian comes before Serbian, and both have rank 1, since "hbs" names neither exactly;
        // the variants below name one each and get rank 0.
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
        QTest::newRow("Tagalog, two letters") << "tl"
                                              << "tl:0";
        // Being a catalogue code is not enough: "no", "iw", "hr" and "sr" are all in the catalogue
        // and yet give nothing here, while "es" and "tl" are accepted. Two-letter codes count
        // where the table lists them for mode files.
        QTest::newRow("no two-letter Norwegian") << "no"
                                                 << "";
        QTest::newRow("no online alias") << "nb"
                                         << "";
        QTest::newRow("no catalogue code of its own") << "iw"
                                                      << "";
        QTest::newRow("no two-letter Croatian") << "hr"
                                                << "";
        QTest::newRow("no two-letter Serbian") << "sr"
                                               << "";
        QTest::newRow("no Chinese") << "zh"
                                    << "";
        QTest::newRow("outside the catalogue") << "mkd"
                                               << "";
        // An unlisted variant is not cut back to the part before the underscore; the whole code
        // gives nothing. The Croatian and Serbian variants above are read because they are known
        // with their suffix.
        QTest::newRow("other variant") << "cat_valencia"
                                       << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void apertiumCodes()
    {
        QFETCH(QString, apertium);
        QFETCH(QString, catalogue);
        // Comparing texts rather than lists of structs checks the number of codes, their order and
        // their ranks at once, and a failure prints both sides in readable form.
        QCOMPARE(rankedText(CatalogueCodesForApertium(apertium)), catalogue);
    }

    // The FreeDict databases' three letters (ISO 639-3), as the dictionary converter
    // reads them from a database's name.
    void iso3Codes_data()
    {
        // Unlike the online and the detector lookups, this one answers an unknown code with an
        // empty text instead of handing the input back, so a caller can tell that a database has
        // no catalogue language.
        QTest::addColumn<QString>("iso3");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("German") << "deu"
                                << "de";
        QTest::newRow("English") << "eng"
                                 << "en";
        QTest::newRow("Hebrew by the catalogue's old code") << "heb"
                                                            << "iw";
        QTest::newRow("Tagalog as Filipino") << "tgl"
                                             << "tl";
        QTest::newRow("Norwegian") << "nor"
                                   << "no";
        QTest::newRow("Bokmal") << "nob"
                                << "no";
        QTest::newRow("Croatian") << "hrv"
                                  << "hr";
        QTest::newRow("Serbian") << "srp"
                                 << "sr";
        QTest::newRow("no Chinese") << "zho"
                                    << "";
        // The mode file lookup gives "no:1" for this code. There is no rank in this answer, so a
        // code that is merely a second choice there is not accepted here, and neither is "hbs"
        // below.
        QTest::newRow("Nynorsk: mode files only") << "nno"
                                                  << "";
        QTest::newRow("Serbo-Croatian: mode files only") << "hbs"
                                                         << "";
        // Although "de" is the catalogue's own code for German, it is not a three-letter code and
        // gives nothing.
        QTest::newRow("two letters") << "de"
                                     << "";
        QTest::newRow("letter case as written") << "DEU"
                                                << "";
        QTest::newRow("outside the catalogue") << "mkd"
                                               << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void iso3Codes()
    {
        QFETCH(QString, iso3);
        QFETCH(QString, catalogue);
        QCOMPARE(CatalogueCodeForIso3(iso3), catalogue);
    }

    void detectedCodes_data()
    {
        // A detector code without an entry comes back unchanged, as with the online lookup, but
        // the aliases differ: "bs" becomes "hr" here and stays "bs" there.
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("zh") << "zh"
                            << "zh-CN";
        QTest::newRow("zh-Hant") << "zh-Hant"
                                 << "zh-TW";
        QTest::newRow("Nynorsk") << "nn"
                                 << "no";
        QTest::newRow("Montenegrin") << "sr-ME"
                                     << "sr";
        QTest::newRow("Bosnian") << "bs"
                                 << "hr";
        QTest::newRow("Hebrew as the detector spells it") << "iw"
                                                          << "iw";
        // "he" is not turned into "iw" here, although CatalogueCodeForOnline does so. The next row
        // shows the same for "zt", which there means "zh-TW".
        QTest::newRow("he: an online alias only") << "he"
                                                  << "he";
        QTest::newRow("zt: an online alias only") << "zt"
                                                  << "zt";
        QTest::newRow("none") << ""
                              << "";
    }
    void detectedCodes()
    {
        QFETCH(QString, detected);
        QFETCH(QString, catalogue);
        QCOMPARE(CatalogueCodeForDetected(detected), catalogue);
    }

    // Chinese: one language in three catalogue rows, told apart by their scripts.
    void chinese_data()
    {
        // The script column is an int, because the enum values are cast when stored. The test
        // casts the result of ScriptOf() the same way, since QTEST needs the type declared for the
        // column.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("script");
        // Plain "zh" has a script of its own, HanScript, apart from the simplified and traditional
        // ones. This is what lets ChineseCodeFor() lead back from a script to one of three codes.
        QTest::newRow("either script") << "zh" << true << "zh" << int(QLocale::HanScript);
        QTest::newRow("simplified") << "zh-CN" << true << "zh" << int(QLocale::SimplifiedHanScript);
        QTest::newRow("traditional") << "zh-TW" << true << "zh" << int(QLocale::TraditionalHanScript);
        QTest::newRow("Japanese") << "ja" << false << "ja" << int(QLocale::JapaneseScript);
        QTest::newRow("Hebrew") << "iw" << false << "iw" << int(QLocale::HebrewScript);
        QTest::newRow("Serbian") << "sr" << false << "sr" << int(QLocale::CyrillicScript);
        QTest::newRow("English") << "en" << false << "en" << int(QLocale::LatinScript);
        // A code outside the table is its own language and has AnyScript. "zh-cn" is such a code
        // because letter case counts here, whereas LanguageForAnyCode() reads it as "zh".
        QTest::newRow("letter case as written") << "zh-cn" << false << "zh-cn" << int(QLocale::AnyScript);
        QTest::newRow("no other Chinese") << "zh-HK" << false << "zh-HK" << int(QLocale::AnyScript);
        QTest::newRow("unknown row") << "" << false << "" << int(QLocale::AnyScript);
    }
    void chinese()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        // QTEST takes the expected value from the named column of the current row, so "chinese"
        // and "script" need no QFETCH of their own.
        QTEST(IsChinese(code), "chinese");
        QCOMPARE(LanguageOf(code), language);
        QTEST(int(ScriptOf(code)), "script");
    }

    void chineseCodes()
    {
        // The parentheses around the list are needed: the preprocessor would otherwise take the
        // commas inside the braces as separators of macro arguments.
        QCOMPARE(ChineseCodes(), (QStringList{"zh", "zh-CN", "zh-TW"}));
        // These calls reverse ScriptOf() for the three Chinese rows. A script that is not a
        // Chinese one gives an empty code, and so does AnyScript, which unknown codes have.
        QCOMPARE(ChineseCodeFor(QLocale::SimplifiedHanScript), QStringLiteral("zh-CN"));
        QCOMPARE(ChineseCodeFor(QLocale::TraditionalHanScript), QStringLiteral("zh-TW"));
        QCOMPARE(ChineseCodeFor(QLocale::HanScript), QStringLiteral("zh"));
        QCOMPARE(ChineseCodeFor(QLocale::JapaneseScript), QString());
        QCOMPARE(ChineseCodeFor(QLocale::AnyScript), QString());
    }

    // Codes of any spelling read as the catalogue language they name, as the check of a
    // text's language compares them.
    void languageForAnyCode_data()
    {
        // The answer is a language without its script or region, so "zh-TW" and "zh-cn" both
        // become "zh". This is wider than LanguageOf(), which leaves "zh-HK" and "zh-cn" as they
        // are.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::newRow("catalogue code") << "fr"
                                        << "fr";
        QTest::newRow("capitals") << "FR"
                                  << "fr";
        QTest::newRow("Chinese scripts") << "zh-TW"
                                         << "zh";
        QTest::newRow("Chinese in small letters") << "zh-cn"
                                                  << "zh";
        QTest::newRow("Chinese script by its name") << "zh-Hant"
                                                    << "zh";
        QTest::newRow("other Chinese region") << "zh-HK"
                                              << "zh";
        QTest::newRow("Hebrew") << "he"
                                << "iw";
        QTest::newRow("Filipino") << "fil"
                                  << "tl";
        QTest::newRow("Bokmal") << "nb"
                                << "no";
        QTest::newRow("Nynorsk") << "nn"
                                 << "no";
        QTest::newRow("Montenegrin") << "sr-ME"
                                     << "sr";
        // The region is dropped here, while "sr-ME" above is also a code the detector's lookup
        // knows.
        QTest::newRow("region of another language") << "en-US"
                                                    << "en";
        // A language without a catalogue row still gets small letters, so two spellings of it
        // compare as equal.
        QTest::newRow("outside the catalogue") << "MK"
                                               << "mk";
        // Length alone does not decide this: "fil" above is read, being an online alias, but "deu"
        // is known as a FreeDict code and those are not consulted.
        QTest::newRow("three letters are not read") << "deu"
                                                    << "deu";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void languageForAnyCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QCOMPARE(LanguageForAnyCode(code), language);
    }

    // The languages the detector mixes up, and Japanese in Chinese characters alone, count
    // as the source's language; everything else is another language.
    void sameLanguageForMismatch_data()
    {
        // The first column is the language chosen as source and the second is what the detector
        // reported. The order matters for Japanese and Chinese, as the rows near the end show.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same") << "de"
                                  << "de" << true;
        QTest::newRow("letter case aside") << "DE"
                                           << "de" << true;
        QTest::newRow("Chinese scripts are one") << "zh-TW"
                                                 << "zh-CN" << true;
        QTest::newRow("Chinese of either script") << "zh"
                                                  << "zh-TW" << true;
        QTest::newRow("Hebrew's two codes") << "iw"
                                            << "he" << true;
        QTest::newRow("Filipino's two codes") << "tl"
                                              << "fil" << true;
        QTest::newRow("Norwegian and Nynorsk") << "no"
                                               << "nn" << true;
        QTest::newRow("Norwegian and Danish") << "no"
                                              << "da" << true;
        QTest::newRow("Swedish and Danish") << "sv"
                                            << "da" << true;
        QTest::newRow("Serbian and Croatian") << "sr"
                                              << "hr" << true;
        QTest::newRow("Croatian and Bosnian") << "hr"
                                              << "bs" << true;
        QTest::newRow("Serbian and Montenegrin") << "sr"
                                                 << "me" << true;
        // Closeness does not depend on the catalogue: neither code has a row there, yet the two
        // count as one language. Marathi and Nepali below are the same case.
        QTest::newRow("Serbo-Croatian and Bosnian, both outside") << "sh"
                                                                  << "bs" << true;
        QTest::newRow("Indonesian and Malay") << "id"
                                              << "ms" << true;
        QTest::newRow("Slovak and Czech") << "sk"
                                          << "cs" << true;
        QTest::newRow("Portuguese and Galician") << "pt"
                                                 << "gl" << true;
        QTest::newRow("Galician and Spanish") << "gl"
                                              << "es" << true;
        QTest::newRow("Catalan and Occitan") << "ca"
                                             << "oc" << true;
        QTest::newRow("Bulgarian and Macedonian") << "bg"
                                                  << "mk" << true;
        QTest::newRow("Ukrainian and Belarusian") << "uk"
                                                  << "be" << true;
        QTest::newRow("Russian and Ukrainian") << "ru"
                                               << "uk" << true;
        QTest::newRow("Hindi and Nepali") << "hi"
                                          << "ne" << true;
        QTest::newRow("Marathi and Nepali, both outside") << "mr"
                                                          << "ne" << true;
        QTest::newRow("Dutch and Afrikaans") << "nl"
                                             << "af" << true;
        // This pair holds in one direction. A Japanese source detected as Chinese is accepted,
        // because a short Japanese text may be written in Chinese characters alone; a Chinese
        // source detected as Japanese is a mismatch.
        QTest::newRow("Japanese read as Chinese") << "ja"
                                                  << "zh-CN" << true;
        QTest::newRow("Chinese read as Japanese") << "zh"
                                                  << "ja" << false;
        // Closeness does not pass along a chain: "pt" with "gl" and "gl" with "es" are the same
        // above, but "es" with "pt" is not. Joining such pairs into one group would break this
        // row, and likewise "hr" with "mk".
        QTest::newRow("Spanish and Portuguese: Galician is close to both") << "es"
                                                                           << "pt" << false;
        QTest::newRow("Croatian and Macedonian") << "hr"
                                                 << "mk" << false;
        QTest::newRow("English and German") << "en"
                                            << "de" << false;
        QTest::newRow("Chinese and Korean") << "zh"
                                            << "ko" << false;
    }
    void sameLanguageForMismatch()
    {
        QFETCH(QString, source);
        QFETCH(QString, detected);
        QFETCH(bool, same);
        QCOMPARE(SameLanguageForMismatch(source, detected), same);
        // Apart from Japanese the answer must not depend on the order of the two codes, so each
        // such row is tried the other way round too. The Japanese rows are left out because "ja"
        // with "zh-CN" is true while "zh" with "ja" is false.
        if (source != u"ja" && detected != u"ja")
            QCOMPARE(SameLanguageForMismatch(detected, source), same);
    }

    // The locale database's spelling and the Chinese variants, as the reasons name them.
    void languageNames_data()
    {
        // The locale column is the code LocaleCodeFor() must give, and the name column is the
        // whole text for the user. The brackets carry the catalogue's code and not the locale's:
        // Hebrew is looked up as "he" and shown with "iw".
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("Hebrew") << "iw"
                                << "he"
                                << "Hebrew (iw)";
        QTest::newRow("Filipino") << "tl"
                                  << "fil"
                                  << "Filipino (tl)";
        QTest::newRow("Norwegian") << "no"
                                   << "nb"
                                   << "Norwegian Bokmal (no)";
        QTest::newRow("Chinese") << "zh"
                                 << "zh"
                                 << "Chinese (zh)";
        // The script is named in brackets of its own before the code, so that the two variants can
        // be told from plain "Chinese (zh)".
        QTest::newRow("Simplified") << "zh-CN"
                                    << "zh-CN"
                                    << "Chinese (Simplified) (zh-CN)";
        QTest::newRow("Traditional") << "zh-TW"
                                     << "zh-TW"
                                     << "Chinese (Traditional) (zh-TW)";
        QTest::newRow("English") << "en"
                                 << "en"
                                 << "English (en)";
        // With no name to show, the code stands alone and is not repeated in brackets; an empty
        // code gives an empty name.
        QTest::newRow("unknown") << "xx"
                                 << "xx"
                                 << "xx";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QTEST(LocaleCodeFor(code), "locale");
        QCOMPARE(LanguageName(code), name);
    }

    // The automatic direction: Chinese and English go to each other when the target is
    // either, a conversion between Chinese scripts stands, anything else goes to the
    // target, and a text without letters comes back as it is.
    void automaticDirection_data()
    {
        // The first two columns go into AutomaticDirection() and the last two are the direction
        // that must come out. "taken" is the resulting target, which can differ from the target
        // asked for.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("taken");
        QTest::newRow("English into Chinese") << "en"
                                              << "zh"
                                              << "en"
                                              << "zh";
        QTest::newRow("English into Simplified") << "en"
                                                 << "zh-CN"
                                                 << "en"
                                                 << "zh-CN";
        // English asked to go into English turns to plain "zh", not to one of the two scripts.
        QTest::newRow("English into English turns") << "en"
                                                    << "en"
                                                    << "en"
                                                    << "zh";
        // The target "zh" stands for either script, so Simplified text is already in it and the
        // direction turns to English. "zh-TW" into "zh-CN" below names a different script, and
        // there the target stays.
        QTest::newRow("Chinese into Chinese turns") << "zh-CN"
                                                    << "zh"
                                                    << "zh-CN"
                                                    << "en";
        QTest::newRow("the same script turns") << "zh-TW"
                                               << "zh-TW"
                                               << "zh-TW"
                                               << "en";
        QTest::newRow("Traditional into Simplified converts") << "zh-TW"
                                                              << "zh-CN"
                                                              << "zh-TW"
                                                              << "zh-CN";
        QTest::newRow("Chinese into English") << "zh-CN"
                                              << "en"
                                              << "zh-CN"
                                              << "en";
        QTest::newRow("Chinese into Japanese") << "zh-CN"
                                               << "ja"
                                               << "zh-CN"
                                               << "ja";
        QTest::newRow("Japanese into Chinese") << "ja"
                                               << "zh"
                                               << "ja"
                                               << "zh";
        // Turning round is kept to Chinese and English. For another language the source and target
        // may end up equal.
        QTest::newRow("French into French stands") << "fr"
                                                   << "fr"
                                                   << "fr"
                                                   << "fr";
        // With no language found, the target is used as the source too: an empty language with
        // target "zh" gives "zh" to "zh".
        QTest::newRow("no language") << ""
                                     << "zh"
                                     << "zh"
                                     << "zh";
    }
    void automaticDirection()
    {
        QFETCH(QString, language);
        QFETCH(QString, target);
        const Direction taken = AutomaticDirection(language, target);
        QTEST(taken.source, "source");
        QTEST(taken.target, "taken");
    }

    // What the letters alone tell, and when they contradict the source chosen.
    void letters_data()
    {
        // "byScript" is the language the letters suggest by themselves. "against" is the language
        // that contradicts the chosen source, and it is empty when there is nothing to object to,
        // even if the two codes differ.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("byScript");
        QTest::addColumn<QString>("against");
        QTest::newRow("a word as Chinese") << "apple"
                                           << "zh-CN"
                                           << "en"
                                           << "en";
        QTest::newRow("a word as English") << "apple"
                                           << "en"
                                           << "en"
                                           << "";
        QTest::newRow("Chinese as English") << "电脑"
                                            << "en"
                                            << "zh-CN"
                                            << "zh-CN";
        QTest::newRow("Chinese as French") << "电脑"
                                           << "fr"
                                           << "zh-CN"
                                           << "zh-CN";
        // The script still says Chinese, but no contradiction is reported for a Russian source,
        // unlike the English and French rows above.
        QTest::newRow("Chinese as Russian") << "电脑"
                                            << "ru"
                                            << "zh-CN"
                                            << "";
        // Chinese characters decide the language although Latin letters are present. The mixture
        // is not held against the source, whether that is English here or Chinese in the next row.
        QTest::newRow("mixed as English") << "我爱Python"
                                          << "en"
                                          << "zh-CN"
                                          << "";
        QTest::newRow("mixed as Chinese") << "我爱Python"
                                          << "zh"
                                          << "zh-CN"
                                          << "";
        // The text opens with characters that Chinese shares; the kana after them make it "ja". No
        // contradiction with the English source is reported.
        QTest::newRow("Japanese as English") << "東京へ行く"
                                             << "en"
                                             << "ja"
                                             << "";
        QTest::newRow("Korean") << "안녕하세요"
                                << "zh"
                                << "ko"
                                << "";
        // Digits and punctuation tell nothing, so both answers are empty, as for an empty text.
        QTest::newRow("a number") << "2024, 3.14"
                                  << "zh"
                                  << ""
                                  << "";
        // The letters x, f and y are enough to read the text as Latin, so it contradicts a Chinese
        // source just as "apple" does.
        QTest::newRow("code") << "x = f(y);"
                              << "zh-CN"
                              << "en"
                              << "en";
        QTest::newRow("nothing") << ""
                                 << "en"
                                 << ""
                                 << "";
    }
    void letters()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QTEST(LanguageByScript(text), "byScript");
        QTEST(LanguageAgainstSource(text, source), "against");
    }
};

// The tests need no window system, so the main function sets up a core application without a GUI.
// The include after it brings in the meta-object code that Q_OBJECT needs when the class is
// declared in a source file, and its name has to follow the name of this file.
QTEST_GUILESS_MAIN(TestLanguageTable)
#include "tst_languagetable.moc"
