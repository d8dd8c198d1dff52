// The translation cut out of the web form's result page and rendered to plain text.
#include "core/errors.h"
#include "networkmodule/resultpage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The marker at which the cut ends. It is matched letter for letter, case included.
const QString kEnd = QStringLiteral("<div id=gt-res-tools>");

// Surrounds the given markup with both markers and with text outside them, so a cut in the wrong
// place shows up in the result as "tools" or stray tags.
QString resultPage(const QString& inside)
{
    return QStringLiteral("<html><body><div id=gd>") + u"<span id=result_box class=short_text>" + inside +
           u"</span></div>" + kEnd + u"<span>tools</span></div></body></html>";
}

// A FIFO that tells whether anything opened it for reading. Reading one blocks until a
// writer comes; a writer here waits for that in a thread and notes it.
class FifoWitness
{
public:
    // m_dir is declared before m_path and so already exists when the path is formed.
    FifoWitness() : m_path(m_dir.filePath(QStringLiteral("probe")))
    {
        // The FIFO has to exist before the thread starts, as the thread opens it without creating
        // it.
        if (mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
            qFatal("mkfifo failed");
        m_writer = std::thread([this] {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY);
            // open() returns here once a reader has come. If release() has not set its flag by
            // then, the reader was someone else.
            if (!m_released.load())
                m_opened.store(true);
            if (fd >= 0)
                ::close(fd); // a reader sees the end of the file at once
        });
    }
    // A test that fails early returns without calling release(), and destroying a thread that is
    // still joinable would end the program.
    ~FifoWitness() { release(); }

    QString path() const { return m_path; }

    // Whether something opened the FIFO up to now. Ends the writer's wait.
    bool release()
    {
        // Makes a second call harmless: the test calls this, then the destructor does, and only
        // the first call has a thread to join.
        if (m_writer.joinable()) {
            // Set before the FIFO is opened, so that the writer woken by that open does not take
            // it for a foreign reader.
            m_released.store(true);
            // O_NONBLOCK lets this open return at once even if the writer has already gone. The
            // descriptor stays open until after the join, so a writer that has not reached its own
            // open yet still finds a reader.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK);
            m_writer.join();
            if (fd >= 0)
                ::close(fd);
        }
        return m_opened.load();
    }

private:
    // Removes the folder and the FIFO when destroyed; being declared first it goes last, after the
    // thread.
    QTemporaryDir m_dir;
    QString m_path;
    // Atomic because the test's thread and the writer both use the two flags without a lock.
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

} // namespace

// Checks the work in two stages: CutResultMarkup() turns page into markup by plain text search,
// and ExtractPageResult() goes on to the rendered text. The last test watches what rendering
// touches.
class TestResultPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutMarkup_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("markup"); // a null text: the page holds no translation
        // Only the lower-case "</div>" is removed, inside the cut part as well as at its end;
        // "</DIV>" stays.
        QTest::newRow("cut between the markers, every </div> removed")
            << (u"<p>before</div><span id=result_box>a</div>b</div></DIV>" + kEnd + u"after")
            << QStringLiteral("<span id=result_box>ab</DIV>");
        QTest::newRow("no start marker: from the page's start")
            << (u"<p>x</p></div>" + kEnd) << QStringLiteral("<p>x</p>");
        QTest::newRow("markers in another letter case do not count")
            << (u"<SPAN ID=RESULT_BOX>x" + kEnd) << QStringLiteral("<SPAN ID=RESULT_BOX>x");
        QTest::newRow("no end marker") << QStringLiteral("<span id=result_box>x</span><DIV ID=GT-RES-TOOLS>")
                                       << QString();
        // The end marker is looked for only after the start marker, so an earlier one counts as
        // none.
        QTest::newRow("end marker only before the start") << (kEnd + u"<span id=result_box>x</span>") << QString();
        QTest::newRow("empty page") << QString() << QString();
        // The expected text is empty but not null, so the test compares it instead of waiting for
        // an error.
        QTest::newRow("translation empty but present") << QString(kEnd) << QStringLiteral("");

        // The line rewrite, only with a "?" in the cut part.
        QTest::newRow("no ?: no rewrite")
            << (u"a<br>  </span><br</span>" + kEnd) << QStringLiteral("a<br>  </span><br</span>");
        QTest::newRow("?: blanks that open a line stay visible")
            << (u"a?<br>   </span>" + kEnd) << QStringLiteral("a?<br>&nbsp;&nbsp;&nbsp;</span>");
        // Where the tag lacks its ">", the first blank gives way to it: two blanks leave one
        // "&nbsp;", one blank leaves none.
        QTest::newRow("?: without \">\" one blank fewer")
            << (u"?<br  </span>|<br </span>" + kEnd) << QStringLiteral("?<br>&nbsp;</span>|<br></span>");
        QTest::newRow("?: <br</span> completed, <br></span> kept")
            << (u"?<br</span><br></span>" + kEnd) << QStringLiteral("?<br></span><br></span>");
        // A "?" inside an attribute is enough to switch the rewrite on.
        QTest::newRow("?: a line with text is kept") << (u"<span title=x?>a</span><br><span>b</span>" + kEnd)
                                                     << QStringLiteral("<span title=x?>a</span><br><span>b</span>");
        QTest::newRow("?: tabs and other blanks are not spaces")
            << (u"?<br>\t</span><br>\u00a0</span>" + kEnd) << QStringLiteral("?<br>\t</span><br>\u00a0</span>");
        // A match runs from "<br" to the next "</span>". The second one starts at "<br>y", holds
        // text and is kept whole, which uses up the "<br> " inside it; the search goes on behind
        // it and rewrites the last pair.
        QTest::newRow("?: each match on its own, from where the last ended")
            << (u"?<br> </span>x<br>y <br> </span><br>  </span>z" + kEnd)
            << QStringLiteral("?<br>&nbsp;</span>x<br>y <br> </span><br>&nbsp;&nbsp;</span>z");
        QTest::newRow("?: upper case <BR> not matched")
            << (u"?<BR>  </span><Br> </span>" + kEnd) << QStringLiteral("?<BR>  </span><Br> </span>");
        QTest::newRow("?: line breaks without a closing span")
            << (u"?<br>  <br> </SPAN>" + kEnd) << QStringLiteral("?<br>  <br> </SPAN>");
    }
    void cutMarkup()
    {
        QFETCH(QString, page);
        QFETCH(QString, markup);
        if (markup.isNull()) {
            try {
                CutResultMarkup(page);
                // QFAIL records the failure and leaves the function, so the handler below sees
                // only an error from the cut.
                QFAIL("no error");
            } catch (const TramlexError& error) {
                QCOMPARE(error.message(),
                         QStringLiteral("The result page of the translation web form holds no translation."));
            }
            // Without this return the cut would run again outside the try block and its error
            // would escape the test.
            return;
        }
        QCOMPARE(CutResultMarkup(page), markup);
    }

    void pageToText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");
        QTest::newRow("the service's page")
            << QStringLiteral("<html>x<span id=result_box class=x><span>你好</span></span></div>"
                              "<div id=gt-res-tools>y</div></html>")
            << QStringLiteral("你好");
        QTest::newRow("<br> is a line break")
            << resultPage(QStringLiteral("<span>a</span><br><span>b</span>")) << QStringLiteral("a\nb");
        QTest::newRow("several lines with a ?")
            << resultPage(QStringLiteral("<span>Is it?</span><br><span>Yes.</span><br><span>No.</span>"))
            << QStringLiteral("Is it?\nYes.\nNo.");
        // The "?" turns the two opening blanks into no-break spaces before rendering, which would
        // otherwise collapse them.
        QTest::newRow("blanks opening a line with a ?")
            << resultPage(QStringLiteral("<span>Why?</span><br>  </span><span>so</span>"))
            << QStringLiteral("Why?\n\u00a0\u00a0so");
        QTest::newRow("&nbsp; is U+00A0")
            << resultPage(QStringLiteral("a&nbsp;b\u00a0c")) << QStringLiteral("a\u00a0b\u00a0c");
        // The last reference is decimal: 20320 is U+4F60, the expected character.
        QTest::newRow("character references")
            << resultPage(QStringLiteral("&lt;b&gt; &amp; &quot;q&quot; &#39;s&#39; &#20320;"))
            << QStringLiteral("<b> & \"q\" 's' 你");
        QTest::newRow("markup dropped, white space collapsed")
            << resultPage(QStringLiteral("<b>bold</b>\n  and   <i>more</i><script>var x=1;</script>"))
            << QStringLiteral("bold and more");
        // The table leaves a line end after its last cell, and that stays in the result.
        QTest::newRow("paragraphs and a table")
            << resultPage(QStringLiteral("<p>a</p><p>b</p><table><tr><td>c</td></tr></table>"))
            << QStringLiteral("a\nb\nc\n");
        QTest::newRow("no placeholder where an image stood")
            << resultPage(QStringLiteral("a<img src=\"x.png\">b")) << QStringLiteral("ab");
        // Here a null text means an empty result and not an error, as QCOMPARE takes null and
        // empty strings as equal.
        QTest::newRow("empty translation") << resultPage(QString()) << QString();
    }
    void pageToText()
    {
        QFETCH(QString, page);
        QFETCH(QString, text);
        QCOMPARE(ExtractPageResult(page), text);
    }

    // The page comes from outside: what it refers to is never loaded. Without that, an
    // "@import" of /dev/zero never ends and one of a FIFO waits forever.
    void nothingTheMarkupNamesIsRead_data()
    {
        QTest::addColumn<QString>("markup"); // %1: the FIFO's path
        QTest::newRow("@import /dev/zero") << QStringLiteral("<style>@import url(/dev/zero);</style>ok");
        // Rows without %1 leave the FIFO out of play: they show only that extraction comes to an
        // end and still gives "ok".
        QTest::newRow("img /etc/passwd") << QStringLiteral("<img src=\"/etc/passwd\">ok");
        QTest::newRow("@import") << QStringLiteral("<style>@import url(%1);</style>ok");
        QTest::newRow("@import file URL") << QStringLiteral("<style>@import url(file://%1);</style>ok");
        QTest::newRow("img") << QStringLiteral("<img src=\"%1\">ok");
        QTest::newRow("img with a size") << QStringLiteral("<img src=\"%1\" width=10 height=10>ok");
        QTest::newRow("link") << QStringLiteral("ok<link rel=stylesheet type=text/css href=\"%1\">");
        QTest::newRow("table background") << QStringLiteral("<table background=\"%1\"><tr><td>ok</td></tr></table>");
    }
    void nothingTheMarkupNamesIsRead()
    {
        QFETCH(QString, markup);
        FifoWitness fifo;
        // arg() on a text without %1 would log a warning, so those rows are passed on unchanged.
        const QString page = resultPage(markup.contains(u"%1") ? markup.arg(fifo.path()) : markup);
        const QString text = ExtractPageResult(page);
        // Shows that the markup was really rendered; a result without its text would make the FIFO
        // check below worthless.
        QVERIFY2(text.contains(QStringLiteral("ok")), qPrintable(text));
        // Asked only after extraction, since release() opens the FIFO itself and ends the watch.
        QVERIFY2(!fifo.release(), "the renderer opened a file the page named");
    }
};

QTEST_MAIN(TestResultPage)
#include "tst_resultpage.moc"
