// The automatic direction with the service's own engines: the language each text is found
// in, the direction it takes and what comes back; and, with a source chosen by hand, a text
// whose letters show another language is refused with that cause.
#include "plainask.h"
#include "testenv.h"

#include "service/engines.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The tests run a text through AskPlain and compare the outcome with a table row. Each _data slot
// fills a table, and Qt Test then runs the slot of the same name once per row. One ServiceEngines
// set, built before the first test, serves all the rows. directionTaken asks with "auto" and
// accepts a translation or a refusal, as the row says, while lettersAgainstTheSource gives the
// source itself and requires a refusal.
class TestAutomaticDirection : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain before it creates the application object, so the redirected folders
    // are in place before the engines are built.
    static void initMain() { IsolateUserFolders(); }

private:
    // Created once in initTestCase and then only used by the tests; a row must not leave it
    // changed, since the next row asks the same object.
    std::unique_ptr<ServiceEngines> m_engines;

private Q_SLOTS:
    void initTestCase() { m_engines = ServiceEngines::createDefault(); }

    // expected: a part of the translation, or the refusal's reason code.
    void directionTaken_data()
    {
        // "target" is what the caller asks for and "taken" is the target the service must settle
        // on. They differ where the text is already in the requested language: "apple" with target
        // "en" must be taken to "zh".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an English word") << "apple"
                                         << "zh"
                                         << "en"
                                         << "zh"
                                         << "苹果";
        QTest::newRow("an English word, English target") << "apple"
                                                         << "en"
                                                         << "en"
                                                         << "zh"
                                                         << "苹果";
        // The requested target is Chinese and so is the text, so the direction turns round to
        // English. The next row asks for English outright and must end in the same place.
        QTest::newRow("a Chinese word") << "电脑"
                                        << "zh"
                                        << "zh-CN"
                                        << "en"
                                        << "computer";
        QTest::newRow("a Chinese word, English target") << "电脑"
                                                        << "en"
                                                        << "zh-CN"
                                                        << "en"
                                                        << "computer";
        // Both sides are Chinese, yet this is a real direction: the script found, zh-TW, differs
        // from the one requested, so the target stays zh-CN.
        QTest::newRow("Traditional into Simplified") << "電腦軟體"
                                                     << "zh-CN"
                                                     << "zh-TW"
                                                     << "zh-CN"
                                                     << "电脑软件";
        QTest::newRow("an English sentence into Spanish")
            << "The weather is very good today and we are going to the park."
            << "es"
            << "en"
            << "es"
            << "tiempo";
        // No translation is expected here, but the direction is still checked: the outcome must
        // carry ja and zh along with the refusal.
        QTest::newRow("Japanese") << "今日はとても良い天気ですね。"
                                  << "zh"
                                  << "ja"
                                  << "zh"
                                  << "uncovered-direction";
        // An empty expected text leaves the result open. The row then fixes only the direction,
        // and both a translation and a refusal pass.
        QTest::newRow("mixed") << "我爱Python编程"
                               << "zh"
                               << "zh-CN"
                               << "en"
                               << "";
        QTest::newRow("a name") << "Zhang Wei"
                                << "zh"
                                << "en"
                                << "zh"
                                << "";
        // Digits belong to no language, so source and target are both the requested zh and the
        // number must be present in what comes back.
        QTest::newRow("a number") << "2024"
                                  << "zh"
                                  << "zh"
                                  << "zh"
                                  << "2024";
        QTest::newRow("code") << "int main() { return 0; }"
                              << "zh"
                              << "en"
                              << "zh"
                              << "";
    }
    void directionTaken()
    {
        // Only three columns are fetched here; "source" and "taken" are read by name in the QTEST
        // lines below.
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // The source "auto" is what leaves the choice of direction to the service; the target is
        // only a wish that it may turn round.
        const PlainAnswer answer = AskPlain(*m_engines, text, u"auto"_s, target);
        QVERIFY(answer.done);
        QVERIFY(answer.outcome);
        // QTEST compares with the current row's column of that name. It stands before the branch
        // because a refusal must report its direction as well.
        QTEST(answer.outcome->source, "source");
        QTEST(answer.outcome->target, "taken");
        if (answer.outcome->refusal) {
            // The refusal names the language found, never "auto".
            QVERIFY2(!answer.refusal.contains(u"auto"_s), qPrintable(answer.refusal));
            if (!expected.isEmpty())
                QCOMPARE(QString::fromLatin1(RefusalCode(*answer.outcome->refusal)), expected);
        } else {
            // An empty expected text is contained in whatever comes back. A row that expects a
            // refusal code fails here if it is translated, because the translation would have to
            // contain the code itself.
            QVERIFY2(answer.translation.contains(expected), qPrintable(answer.translation));
        }
    }

    // A source chosen by hand that the letters contradict: the cause is named, not the
    // direction's coverage; a word the source's dictionary holds is looked up as before.
    void lettersAgainstTheSource_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // The language that the refusal must report as found in the letters, not the one the
        // caller gave.
        QTest::addColumn<QString>("detected");
        QTest::newRow("an English word as Chinese") << "apple"
                                                    << "zh-CN"
                                                    << "en"
                                                    << "en";
        QTest::newRow("a Chinese word as English") << "电脑"
                                                   << "en"
                                                   << "zh-CN"
                                                   << "zh-CN";
        // The detected language equals the target here, and the source is the plain "zh" instead
        // of "zh-CN". The mismatch with the source must still be the cause.
        QTest::newRow("an English word into English") << "apple"
                                                      << "zh"
                                                      << "en"
                                                      << "en";
    }
    void lettersAgainstTheSource()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        const PlainAnswer answer = AskPlain(*m_engines, text, source, target);
        // The optionals are tested from left to right, so the comparison below dereferences a
        // refusal only when there is one.
        QVERIFY(answer.outcome && answer.outcome->refusal);
        QCOMPARE(*answer.outcome->refusal, RefusalReason::LanguageMismatch);
        QTEST(answer.outcome->detectedLanguage, "detected");
        QVERIFY(answer.outcome->source.isEmpty()); // a direction given is not echoed

        // The counterpart to the refusals: a word that fits its source must still be translated,
        // so the mismatch check cannot pass by refusing everything. It is repeated for each row.
        const PlainAnswer looked = AskPlain(*m_engines, u"苹果"_s, u"zh-CN"_s, u"en"_s);
        QVERIFY2(looked.translation.contains(u"apple"_s), qPrintable(looked.refusal));
    }
};

// A core application is enough, since these tests use no GUI classes.
QTEST_GUILESS_MAIN(TestAutomaticDirection)
#include "tst_automaticdirection.moc"
