// The loader of the network module: the module built with the program, and the files it
// turns down in words.

#include "testenv.h"

#include "core/errors.h"
#include "translation/networkmodule.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Checks the network module's loader on real files: first the module the program itself uses, then
// files that must be refused. Two table-driven tests build their files in a temporary folder, call
// LoadNetworkModule on one path and expect a TramlexError whose message gives the reason. Qt Test
// pairs each table with its test by the _data suffix, so turnedDown_data feeds turnedDown further
// down. The modules to be refused come in as paths through TRAMLEX_ macros set at build time.
class TestNetworkModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theProgramsModule()
    {
        NetworkModule& module = TheNetworkModule();
        QCOMPARE(&TheNetworkModule(), &module); // loaded once
        const std::unique_ptr<TranslationRequests> requests = module.translationRequests({}, std::nullopt, {});
        // Calls through the loaded module, so its code has to run; a null and an empty QString
        // compare equal here.
        QCOMPARE(requests->lastAnswer(), QString());
    }

    void turnedDown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QStringLiteral("missing.so") << QStringLiteral("the file is missing");
        QTest::newRow("not a library") << QStringLiteral("text.so") << QStringLiteral("text.so");
        QTest::newRow("another library") << QStringLiteral("other.so")
                                         << QStringLiteral("it has no entry point tramlex_network_module");
        QTest::newRow("another version") << QStringLiteral(TRAMLEX_OTHER_MODULE)
                                         << QStringLiteral("another version of Tramlex than " TRAMLEX_VERSION);
    }
    // A module that another user could have written is never loaded: its code would run as
    // this user (a library's own constructors run as it loads, before any version check).
    void othersMayWriteIt_data()
    {
        // The word picks the branches in the test body, so a new row needs a matching comparison
        // there.
        QTest::addColumn<QString>("whose");
        QTest::addColumn<QString>("why");
        QTest::newRow("file writable by all") << u"file"_s << u"other users may change"_s;
        QTest::newRow("folder writable by all") << u"folder"_s << u"other users may change"_s;
        QTest::newRow("file of another user") << u"owner"_s << u"belongs to another user"_s;
        QTest::newRow("link to a file writable by all") << u"link"_s << u"other users may change"_s;
    }
    void othersMayWriteIt()
    {
        QFETCH(QString, whose);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const QString copy = folder.filePath(u"tramlex-network.so"_s);
        QVERIFY(QFile::copy(QStringLiteral(TRAMLEX_OTHER_MODULE), copy));
        // Closes the folder to others, so that in the file, link and owner rows the folder can't
        // be the reason for refusal.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString path = copy;
        // In the link row the mode is set on the target, while the link sits in a folder of its
        // own: the loader has to judge the file the link leads to.
        if (whose == u"file" || whose == u"link")
            QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0666) == 0);
        if (whose == u"folder")
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0777) == 0);
        if (whose == u"owner") {
            // Only root may give a file away; as root the effective user is 0, so 65534 is another
            // user.
            if (::geteuid() != 0)
                QSKIP("needs root to give the file to another user");
            QVERIFY(::chown(QFile::encodeName(copy).constData(), 65534, 65534) == 0);
        }
        QTemporaryDir own; // a folder of the user's own, for the link
        if (whose == u"link") {
            path = own.filePath(u"tramlex-network.so"_s);
            QVERIFY(QFile::link(copy, path));
        }
        try {
            LoadNetworkModule(path);
            // QFAIL records the failure and returns, so the handler below sees only the loader's
            // own refusal.
            QFAIL("loaded");
        } catch (const TramlexError& e) {
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
            // Turned down before it was loaded: its version check would have said so.
            QVERIFY2(!e.message().contains(u"another version"_s), qPrintable(e.message()));
        }
    }

    void turnedDown()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        QTemporaryDir folder;
        WriteBytes(folder.filePath(QStringLiteral("text.so")), "not a library\n");
        QVERIFY(QFile::copy(QStringLiteral(TRAMLEX_NO_ENTRY_MODULE), folder.filePath(QStringLiteral("other.so"))));
        // A bare name is taken from the temporary folder, an absolute path as it stands:
        // missing.so becomes a path in the folder where nothing was written.
        const QString path = QDir::isAbsolutePath(file) ? file : folder.filePath(file);
        try {
            LoadNetworkModule(path);
            QFAIL("loaded");
        } catch (const TramlexError& e) {
            // The message has to open with the full path tried; the reason is looked for
            // separately.
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("The program's network part (%1) could not be loaded: ").arg(path)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "tst_networkmodule.moc"
