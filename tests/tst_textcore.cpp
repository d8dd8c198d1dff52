// Pure text functions: encoding, trimming, the catalogue, JSON lookups, character references.
#include "core/errors.h"
#include "languages/languagetable.h"
#include "networkmodule/jsonservice.h"
#include "networkmodule/urlencode.h"
#include "settings/inifile.h"
#include "translation/catalogue.h"
#include "translation/textutil.h"

#include <QTest>

// Runs the text helpers on fixed inputs and compares each result with a value written out by hand.
// A slot whose name ends in _data fills a table of named rows, and Qt Test then calls the slot of
// the same name without the suffix once per row. The class has no fields, so the tests do not
// depend on each other's order; the catalogue tests do share the one list that Catalogue()
// returns.
class TestTextCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urlEncode_data()
    {
        // QFETCH finds a column by this name and type, so a column renamed here must be renamed in
        // urlEncode() too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank between letters") << QStringLiteral("a b") << QStringLiteral("%61%20%62");
        QTest::newRow("chinese") << QStringLiteral("中文") << QStringLiteral("%E4%B8%AD%E6%96%87");
        // Each byte of the UTF-8 form becomes a percent sign and two upper-case hex digits, even
        // for characters a URL may carry as they are: '-' is byte 2D and gives %2D.
        QTest::newRow("unreserved are encoded too")
            << QStringLiteral("-._~09Az") << QStringLiteral("%2D%2E%5F%7E%30%39%41%7A");
        QTest::newRow("CR LF") << QStringLiteral("\r\n") << QStringLiteral("%0D%0A");
        QTest::newRow("no-break space") << QStringLiteral("\u00A0") << QStringLiteral("%C2%A0");
        // A QString holds this character as two surrogates. They must be joined into one four-byte
        // UTF-8 sequence, F0 9F 98 80; encoding each half by itself would give other bytes.
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600") << QStringLiteral("%F0%9F%98%80");
    }
    void urlEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(UrlEncode(text), encoded);
    }

    void trimControl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks tabs breaks") << QStringLiteral(" \t\r\n x y \r\n") << QStringLiteral("x y");
        QTest::newRow("control characters") << QStringLiteral("\x01\x08z\x1f") << QStringLiteral("z");
        // QString::trimmed() would remove U+3000 and U+00A0, as both count as white space in
        // Unicode. These two rows keep TrimControl from being replaced by it.
        QTest::newRow("ideographic space kept") << QStringLiteral("\u3000\u3000") << QStringLiteral("\u3000\u3000");
        QTest::newRow("no-break space kept") << QStringLiteral("\u00A0a\u00A0") << QStringLiteral("\u00A0a\u00A0");
        // QString compares a null and an empty string as equal, so this row accepts either.
        QTest::newRow("only blanks") << QStringLiteral("   \t") << QString();
    }
    void trimControl()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimControl(text), trimmed);
    }

    void catalogueRows()
    {
        const LanguageRecords& records = Catalogue();
        QCOMPARE(records.size(), std::size_t(37));
        // Row positions matter as well as contents: the translation services test selects its
        // languages by number, for instance row 2 for Chinese.
        auto row = [&](int i) { return QStringList{records[i]->EName, records[i]->CName, records[i]->LanCode}; };
        QCOMPARE(row(0), (QStringList{"ARABIC", "阿拉伯语", "ar"}));
        QCOMPARE(row(1), (QStringList{"BULGARIAN", "保加利亚语", "bg"})); // stored with a trailing blank
        QCOMPARE(row(2), (QStringList{"CHINESE", "中文", "zh"}));
        QCOMPARE(row(4), (QStringList{"CHINESE_TRADITIONAL", "中文-中文繁体", "zh-TW"}));
        QCOMPARE(row(9), (QStringList{"Dutch", "荷兰语", "nl"}));
        // "iw" is the older code for Hebrew, and the catalogue must keep it rather than the newer
        // "he".
        QCOMPARE(row(16), (QStringList{"HEBREW", "希伯来语", "iw"}));
        QCOMPARE(row(24), (QStringList{"NORWEGIAN", "挪威语", "no"}));
        // The last of the 37 rows has an empty code, so users of LanCode must be ready for one.
        QCOMPARE(row(36), (QStringList{"UNKNOWN", "未知", ""}));
        for (const auto& record : records)
            QVERIFY2(!record->LanCode.contains(u' '), qPrintable(record->EName));
        // The raw line still ends in a blank while row(1) gives a clean "bg": the trimming belongs
        // to the parsing, not to the stored lines.
        QCOMPARE(CatalogueLines().at(1), QStringLiteral("BULGARIAN=保加利亚语#bg "));
    }

    // One parse for every reader; each fill of the lists gets records of its own.
    void catalogueParsedOnce()
    {
        // Compares addresses, not contents: two calls must hand out the very same list.
        QCOMPARE(&Catalogue(), &Catalogue());
        QCOMPARE(Catalogue().front().get(), Catalogue().front().get());
        const LanguageRecords fresh = NewCatalogueRecords();
        const LanguageRecords parsed = ParseCatalogue(CatalogueLines());
        // A failed QCOMPARE leaves the function, so the loop below cannot index parsed past its
        // end.
        QCOMPARE(fresh.size(), parsed.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            // Same fields but another object: a change made to a fresh record cannot reach the
            // shared catalogue.
            QVERIFY(fresh[i].get() != Catalogue()[i].get());
            QCOMPARE((QStringList{fresh[i]->EName, fresh[i]->CName, fresh[i]->LanCode}),
                     (QStringList{parsed[i]->EName, parsed[i]->CName, parsed[i]->LanCode}));
        }
    }

    void catalogueLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "ENGLISH=英语#en" << QStringList{"ENGLISH", "英语", "en"};
        QTest::newRow("blanks around") << "  GERMAN=德语#de \t" << QStringList{"GERMAN", "德语", "de"};
        // The name ends at the first '=' and the code starts after the first '#'; later separators
        // are ordinary text.
        QTest::newRow("second = and # belong to the later fields") << "A=B=C#x#y" << QStringList{"A", "B=C", "x#y"};
        QTest::newRow("no hash: the code is the whole line") << "A=B" << QStringList{"A", "", "A=B"};
        QTest::newRow("no equals") << "AB#cd" << QStringList{"", "AB", "cd"};
        // The '#' at position 1 comes before the '=' at position 3. The name is all before '=',
        // the code all after '#', and nothing is left between them for the middle field.
        QTest::newRow("hash before equals") << "A#b=c" << QStringList{"A#b", "", "b=c"};
        // After '#' come 99 letters, two blanks and a 'b', 102 characters. Cutting at 100 leaves
        // the letters and one blank, and trimming removes that blank. Trimming first would leave
        // 100 characters.
        QTest::newRow("code cut at 100 then trimmed")
            << ("X=Y#" + QString(99, u'a') + "  b") << QStringList{"X", "Y", QString(99, u'a')};
    }
    void catalogueLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        const auto record = ParseCatalogueLine(line);
        QVERIFY(record.has_value());
        QCOMPARE((QStringList{record->EName, record->CName, record->LanCode}), fields);
    }

    void blankCatalogueLineEndsTheCatalogue()
    {
        // The middle line holds only white space, so parsing stops there and B is dropped. A stray
        // blank line in the catalogue would hide every language after it.
        const LanguageRecords records =
            ParseCatalogue({QStringLiteral("A=a#1"), QStringLiteral(" \t "), QStringLiteral("B=b#2")});
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0]->LanCode, QStringLiteral("1"));
    }

    void characterReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("apostrophe") << "It&#39;s"
                                    << "It's";
        QTest::newRow("quotes") << "&quot;OK&quot;"
                                << "\"OK\"";
        QTest::newRow("ampersand") << "A &amp; B"
                                   << "A & B";
        QTest::newRow("upper case kept") << "&AMP;"
                                         << "&AMP;";
        // Only the exact spelling &#39; is decoded, not other ways of writing the same number.
        QTest::newRow("leading zero kept") << "&#039;"
                                           << "&#039;";
        QTest::newRow("others kept") << "&lt;&gt;&#8217;"
                                     << "&lt;&gt;&#8217;";
        // The apostrophe is replaced before the ampersand, and the result is not scanned again, so
        // the &#39; that appears here stays.
        QTest::newRow("order: amp after #39") << "&amp;#39;"
                                              << "&#39;";
        // The quote is replaced after the ampersand: &amp;quot; first becomes &quot; and then a
        // quote mark. Swapping the steps would break this row or the one above.
        QTest::newRow("order: quot after amp") << "&amp;quot;"
                                               << "\"";
    }
    void characterReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeCharacterReferences(text), decoded);
    }

    void jsonLookup_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("string") << QByteArray(R"({"responseData":{"translatedText":"Hallo"}})") << true << "Hallo";
        QTest::newRow("escapes decoded")
            << QByteArray("{\"responseData\":{\"translatedText\":\"\\u4e2d\\u6587\\n\\\"x\\\"\\\\\"}}") << true
            << "中文\n\"x\"\\";
        // An empty translation has the same value as a failed lookup, so only the found flag tells
        // the two apart.
        QTest::newRow("empty string is a value")
            << QByteArray(R"({"responseData":{"translatedText":""}})") << true << "";
        QTest::newRow("null responseData")
            << QByteArray(R"({"responseData":null,"responseStatus":400})") << false << "";
        QTest::newRow("no responseData") << QByteArray(R"({"other":1})") << false << "";
        QTest::newRow("responseData not an object") << QByteArray(R"({"responseData":"x"})") << false << "";
        // A body that is not JSON gives found == false; the lookup itself does not throw.
        QTest::newRow("html page") << QByteArray("<html><body>Proxy error</body></html>") << false << "";
        QTest::newRow("empty body") << QByteArray() << false << "";
        QTest::newRow("top-level array") << QByteArray("[1,2]") << false << "";
    }
    void jsonLookup()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QString, value);
        // The dot separates two steps: the key responseData in the outer object, then
        // translatedText in the object found there.
        const JsonLookup lookup = LookupJsonPath(body, QStringLiteral("responseData.translatedText"));
        QCOMPARE(lookup.found, found);
        QCOMPARE(lookup.value, value);
    }

    void replyWithoutTranslationIsAnError()
    {
        const JsonLookup refusal = LookupJsonPath(
            R"({"responseData": null, "responseDetails": "invalid translation language pair", "responseStatus": 400})",
            QStringLiteral("responseData.translatedText"));
        try {
            TranslationFromLookup(refusal);
            // Without this line a call that returns normally would pass unnoticed, since the
            // checks sit in the catch block.
            QFAIL("a refusal must not count as a translation");
        } catch (const TramlexError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("invalid translation language pair")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("400")), qPrintable(e.message()));
        }
        JsonLookup httpError = LookupJsonPath("<html>gone</html>", QStringLiteral("responseData.translatedText"));
        // No request is made here, so the HTTP status and reason are filled in by hand.
        httpError.httpStatus = 502;
        httpError.httpReason = "Bad Gateway";
        // Proves that the call throws; the try block below has no QFAIL and only examines the
        // message.
        QVERIFY_THROWS_EXCEPTION(TramlexError, TranslationFromLookup(httpError));
        try {
            TranslationFromLookup(httpError);
        } catch (const TramlexError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("502 Bad Gateway")), qPrintable(e.message()));
        }
    }

    void iniReadingIgnoresLetterCase()
    {
        // The [other] section has the key in its exact spelling with a wrong value, so a lookup
        // that ignored sections would be caught. The right entry differs in letter case and has
        // blanks around both key and value.
        const IniFile ini(QStringLiteral("; comment\r\n[other]\r\nJsonServiceHost=wrong\r\n[SERVICES]\r\n"
                                         "  jsonservicehost = 127.0.0.1:1 \r\n"));
        QCOMPARE(ini.value(QStringLiteral("Services"), QStringLiteral("JsonServiceHost")).value_or(QString()),
                 QStringLiteral("127.0.0.1:1"));
        // A missing key gives an empty optional, which callers can tell from a key with an empty
        // value.
        QVERIFY(!ini.value(QStringLiteral("Services"), QStringLiteral("WebFormHost")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestTextCore)
#include "tst_textcore.moc"
