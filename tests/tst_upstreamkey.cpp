// The online server's API key moves from the settings file into a real keyring (private
// session bus), and only its line changes.
#include "testenv.h"

#include "settings/keyring.h"
#include "settings/settingsfile.h"
#include "settings/upstreamkey.h"

#include <QFile>
#include <QTest>

namespace {
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestUpstreamKey : public QObject
{
    Q_OBJECT

public:
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void clearKeyMovesIntoTheKeyring()
    {
        const QByteArray before = "; my settings\r\n[ProxyInfo]\r\nIsProxy=0\r\n\r\n[Services]\r\n"
                                  "UpstreamUrl=http://127.0.0.1:5000\r\nUpstreamApiKey = Key-Clear-123 \r\n"
                                  "RequestTimeoutMs=9000\r\n[Other]\r\nx=y\r\n";
        WriteSettingsFile(before);
        QCOMPARE(ProtectedUpstreamApiKey(SettingsFilePath()), QStringLiteral("Key-Clear-123"));

        const QByteArray after = ReadFile(SettingsFilePath());
        QVERIFY2(!after.contains("Key-Clear-123"), after.constData());
        // Only the key's line changed.
        QList<QByteArray> a = before.split('\n');
        QList<QByteArray> b = after.split('\n');
        QCOMPARE(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i).startsWith("UpstreamApiKey"))
                QVERIFY2(b.at(i).startsWith("UpstreamApiKey=keyring:"), b.at(i).constData());
            else
                QCOMPARE(b.at(i), a.at(i));
        }
        QCOMPARE(Keyring::Read(QString::fromUtf16(kUpstreamKeyEntry)), std::optional<QString>(u"Key-Clear-123"_qs));

        // The next start reads it back from the keyring and leaves the file alone.
        QCOMPARE(ProtectedUpstreamApiKey(SettingsFilePath()), QStringLiteral("Key-Clear-123"));
        QCOMPARE(ReadFile(SettingsFilePath()), after);
    }

    void missingEntryIsAnEmptyKey()
    {
        WriteSettingsFile("[Services]\nUpstreamApiKey=keyring:tramlex/no-such-entry\n");
        QCOMPARE(ProtectedUpstreamApiKey(SettingsFilePath()), QString());
    }

    void noKeyNoKeyring()
    {
        WriteSettingsFile("[Services]\nUpstreamUrl=http://127.0.0.1:5000\n");
        QCOMPARE(ProtectedUpstreamApiKey(SettingsFilePath()), QString());
    }
};

QTEST_GUILESS_MAIN(TestUpstreamKey)
#include "tst_upstreamkey.moc"
