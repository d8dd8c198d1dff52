// Text files as the panes read and write them, on real files.
#include "core/errors.h"
#include "core/textfile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Checks how bytes become text and text becomes bytes, first in memory and then through files in
// temporary folders. Reading detects the encoding, takes off a leading mark and turns each line
// break into LF; writing produces UTF-8 without a mark and with CR LF, so text with LF breaks
// survives a round trip. Failing calls go through ErrorOf, which turns the exception into text to
// search. Each file test makes its own folder, and the only process-wide change, FileSizeLimit, is
// undone at the end of its scope. The macro lets TextEncoding serve as a column of test data.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// Builds UTF-16 in a chosen byte order, whatever the order of the machine. U+4E2D gives 4E 2D in
// big-endian and 2D 4E in little-endian order. No mark is added; callers put one in front.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // The length of 1 is needed because the high byte of an ASCII character is zero, which
        // would otherwise end the string and be lost.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// The error text of a failing call, or "<no error>".
template <typename F> QString ErrorOf(F&& call)
{
    try {
        call();
    } catch (const TramlexError& e) {
        return e.message();
    }
    // Contains none of the paths the tests look for, so a call that wrongly succeeds fails their
    // checks. Exceptions other than TramlexError are not caught here.
    return QStringLiteral("<no error>");
}

// Lets a test make writes fail as a full disk would, also for root.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit is lowered, because SIGXFSZ ends the process by
    // default; ignored, it lets the write return an error instead. The limit holds for every file
    // this process writes, so keep the object's scope short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The old limit comes back before the old handler, so the default action cannot strike
        // while the small limit still holds.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// Expected text of the two-line GBK row. The bytes there hold CR LF (0d0a), which decoding turns
// into the single LF written here.
const QString kSimplified =
    QStringLiteral("今天天气很好，我们一起去公园散步吧。\n翻译是把一种语言的意思用另一种语言表达出来的过程。");
const QString kTraditional = QStringLiteral("這是一個測試檔案，\n用來檢查繁體中文的編碼是否能夠正確讀取。");

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");

        // Mixes Chinese, ASCII, a CR LF, an umlaut and a character that needs two UTF-16 units, so
        // each Unicode row covers them all.
        const QString sample = QStringLiteral("中文 text\r\nzweite Zeile ä\U0001F600");
        const QString sampleLines = QStringLiteral("中文 text\nzweite Zeile ä\U0001F600");
        QTest::newRow("empty") << QByteArray() << QString() << TextEncoding::Utf8;
        QTest::newRow("UTF-8 without mark") << sample.toUtf8() << sampleLines << TextEncoding::Utf8;
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << sampleLines
                                    << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE") + Utf16(sample, false) << sampleLines
                                        << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF") + Utf16(sample, true) << sampleLines
                                        << TextEncoding::Utf16BE;
        // The explicit length keeps the zero bytes. After the mark come the units DADA, 0078, D83D
        // DE00 and D83D: a lone surrogate, 'x', a valid pair and another lone surrogate. Each lone
        // one becomes U+FFFD, and the pair stays whole.
        QTest::newRow("UTF-16 unpaired surrogates")
            << QByteArray("\xFE\xFF\xDA\xDA\x00x\xD8\x3D\xDE\x00\xD8\x3D", 12)
            << QStringLiteral("\uFFFDx\U0001F600\uFFFD") << TextEncoding::Utf16BE;
        QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString() << TextEncoding::Utf8Bom;
        QTest::newRow("only the first mark is taken off")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx") << TextEncoding::Utf8Bom;
        // CR LF counts as one break, a lone CR or LF as one each: "\r\r\n" gives two, and so does
        // "\n\r".
        QTest::newRow("line breaks mixed") << QByteArray("a\r\nb\rc\nd\r\r\ne\n\rf\r\n\r\n")
                                           << QStringLiteral("a\nb\nc\nd\n\ne\n\nf\n\n") << TextEncoding::Utf8;
        // In UTF-16 the CR and LF bytes are separated by zero bytes, so breaks have to be
        // recognised in the decoded text, not in the raw bytes.
        QTest::newRow("UTF-16 line breaks") << QByteArray("\xFF\xFE") + Utf16(QStringLiteral("a\rb\r\nc\n"), false)
                                            << QStringLiteral("a\nb\nc\n") << TextEncoding::Utf16LE;
        QTest::newRow("GBK, four characters")
            << QByteArray::fromHex("c4e3bac3cac0bde7") << QStringLiteral("你好世界") << TextEncoding::Gb18030;
        // Very little to go on: four bytes. They are not valid UTF-8, as D6 must be followed by a
        // byte from 80 to BF and D0 is not one. GBK text is reported as Gb18030, which extends
        // GBK.
        QTest::newRow("GBK, two characters")
            << QByteArray::fromHex("d6d0cec4") << QStringLiteral("中文") << TextEncoding::Gb18030;
        QTest::newRow("GBK, two lines")
            << QByteArray::fromHex("bdf1ccecccecc6f8badcbac3a3acced2c3c7d2bbc6f0c8a5b9abd4b0c9a2b2bdb0c9a1a30d0ab7add2e"
                                   "bcac7b0d1d2bbd6d6d3efd1d4b5c4d2e2cbbcd3c3c1edd2bbd6d6d3efd1d4b1edb4efb3f6c0b4b5c4b9"
                                   "fdb3cca1a3")
            << kSimplified << TextEncoding::Gb18030;
        // Many second bytes here lie in the ASCII range, such as 6f in the first pair b36f. GBK
        // allows such pairs too, so valid pairs alone do not settle the choice.
        QTest::newRow("Big5, two lines")
            << QByteArray::fromHex("b36fac4fa440add3b4fab8d5c0c9aed7a1410d0aa5cea8d3c0cbac64c163c5e9a4a4a4e5aababd73b"
                                   "d58ac4fa75fafe0b0f7a5bfbd54c5aaa8faa143")
            << kTraditional << TextEncoding::Big5;
        // Latin-1 maps each byte to the character of the same number, so no byte is lost.
        QTest::newRow("no Chinese encoding fits: every byte kept")
            << QByteArray("\x80 caf\xE9 \xFF") << QStringLiteral("\u0080 caf\u00E9 \u00FF") << TextEncoding::Latin1;
        // The first four bytes alone would read as two characters, but the last D6 starts a pair
        // that never ends. The whole file then falls back to Latin-1: five bytes, five characters.
        QTest::newRow("GBK cut off in a character")
            << QByteArray::fromHex("d6d0cec4d6") << QStringLiteral("\u00D6\u00D0\u00CE\u00C4\u00D6")
            << TextEncoding::Latin1;
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        const DecodedText decoded = DecodeTextFile(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.encoding, encoding);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("one line, nothing added") << QStringLiteral("中文") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87");
        QTest::newRow("LF becomes CR LF") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
        // Replacing each LF blindly would turn this into CR CR LF.
        QTest::newRow("CR LF stays") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("a final break of the text is kept") << QStringLiteral("a\n\n") << QByteArray("a\r\n\r\n");
        // The literal is split because 'b' is also a hex digit and would otherwise be read as part
        // of the escape \xA0.
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b")
                                        << QByteArray("a\xC2\xA0"
                                                      "b");
    }
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeTextFile(text), bytes);
    }

    void readFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("文本.txt"));
        WriteBytes(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("第一行\r\nzwei").toUtf8());
        QCOMPARE(ReadTextFile(path), QStringLiteral("第一行\nzwei"));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.txt"
                                 << "No such file";
        QTest::newRow("folder") << "folder"
                                << "folder";
        // Uses a regular file as if it were a folder. The empty reason matches any message, so
        // this row only checks that the path is named.
        QTest::newRow("through a regular file") << "plain.txt/inner.txt"
                                                << "";
    }
    void readFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        WriteBytes(dir.filePath(QStringLiteral("plain.txt")), "text");
        const QString path = dir.filePath(name);
        const QString error = ErrorOf([&] { ReadTextFile(path); });
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void deviceIsRefused()
    {
        // This device never runs out of bytes and reports a size of 0, so a size check would not
        // stop the read; the kind of file has to be checked.
        const QString error = ErrorOf([] { ReadTextFile(QStringLiteral("/dev/zero")); });
        QVERIFY2(error.contains(QStringLiteral("/dev/zero")) && error.contains(QStringLiteral("not a regular file")),
                 qPrintable(error));
    }

    void sizeLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kMaxTextFileBytes)); // sparse: no disk space needed
        file.close();
        // The limit is inclusive. The file holds only zero bytes, each decoded to one character,
        // so the text is as long as the file.
        QCOMPARE(ReadTextFile(path).size(), kMaxTextFileBytes); // the largest file that loads

        // ReadWrite keeps the contents, and the resize below adds just the one byte that crosses
        // the limit.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(kMaxTextFileBytes + 1));
        file.close();
        const QString error = ErrorOf([&] { ReadTextFile(path); });
        QVERIFY2(error.contains(path), qPrintable(error));
        // The message shows the size in the locale's format, possibly with digit grouping, so the
        // expected number is formatted the same way.
        QVERIFY2(error.contains(QLocale().toString(kMaxTextFileBytes + 1)), qPrintable(error));
    }

    void writeFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty pane: 0 bytes") << QString() << QByteArray();
        QTest::newRow("lines") << QStringLiteral("第一行\n\nlast")
                               << QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C\r\n\r\nlast");
    }
    void writeFile()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        WriteBytes(path, QByteArray(1000, 'x')); // an existing, longer file is replaced
        WriteTextFile(path, text);
        QCOMPARE(ReadBytes(path), bytes);
        QCOMPARE(ReadTextFile(path), text);
        // No temporary file may stay beside the result.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "gone/out.txt";
        QTest::newRow("through a regular file") << "plain.txt/out.txt";
        QTest::newRow("a folder of that name") << "folder";
    }
    void writeFailures()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        WriteBytes(dir.filePath(QStringLiteral("plain.txt")), "old");
        const QString path = dir.filePath(name);
        const QString error = ErrorOf([&] { WriteTextFile(path, QStringLiteral("new")); });
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // Whichever row runs, the failed write must leave the neighbouring file and the folder as
        // they were.
        QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("plain.txt"))), QByteArray("old"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    }

    // A write that fails half way (a full disk) leaves the previous file whole.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        WriteBytes(path, "the old text");
        QString error;
        {
            const FileSizeLimit limit(4096);
            // The text needs 100000 bytes, far over the 4096 allowed, so the write breaks off part
            // way. Opening notes.txt itself for writing would already have emptied it by then.
            error = ErrorOf([&] { WriteTextFile(path, QString(100000, u'n')); });
        }
        // The checks stand outside the block, so the limit is lifted before the test reads files
        // or reports a failure.
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(ReadBytes(path), QByteArray("the old text"));
        // Hidden files are listed too, so a leftover whose name starts with a dot is also noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.txt")});
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
