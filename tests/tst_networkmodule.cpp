// The loader of the network module: the module built with the program, and the files it
// turns down in words.

#include "testenv.h"

#include "core/errors.h"
#include "translation/networkmodule.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestNetworkModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramsModule()
    {
        NetworkModule& module = TheNetworkModule();
        QCOMPARE(&TheNetworkModule(), &module); // loaded once
        const std::unique_ptr<TranslationRequests> requests = module.translationRequests({}, std::nullopt, {});
        QCOMPARE(requests->lastAnswer(), QString());
    }

    void turnedDown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QStringLiteral("missing.so") << QStringLiteral("the file is missing");
        QTest::newRow("not a library") << QStringLiteral("text.so") << QStringLiteral("text.so");
        QTest::newRow("another version") << QStringLiteral(TRAMLEX_OTHER_MODULE)
                                         << QStringLiteral("another version of Tramlex than " TRAMLEX_VERSION);
    }
    void turnedDown()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        QTemporaryDir folder;
        WriteBytes(folder.filePath(QStringLiteral("text.so")), "not a library\n");
        const QString path = QDir::isAbsolutePath(file) ? file : folder.filePath(file);
        try {
            LoadNetworkModule(path);
            QFAIL("loaded");
        } catch (const TramlexError& e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("The program's network part (%1) could not be loaded: ").arg(path)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "tst_networkmodule.moc"
