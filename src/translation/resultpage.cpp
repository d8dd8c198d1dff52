#include "translation/resultpage.h"

#include "translation/errors.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

constexpr QStringView kLineStart = u"<br";
constexpr QStringView kSpanEnd = u"</span>";
constexpr QStringView kNbsp = u"&nbsp;";
constexpr qsizetype kEmptyRewriteLength = 11; // "<br></span>"

// A text document for markup from outside: it loads nothing the markup refers to. By
// default a document reads local files named by "<img src>", "<link>" and "@import"
// (a page could make it read /dev/zero or wait on a FIFO forever).
class InertHtmlDocument final : public QTextDocument
{
public:
    InertHtmlDocument()
    {
        // Also keeps out a provider installed for the whole application.
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

bool isSpacesOnly(QStringView run)
{
    for (const QChar c : run) {
        if (c != u' ')
            return false;
    }
    return true;
}

} // namespace

QString RewriteResultLines(QStringView markup)
{
    QString out;
    out.reserve(markup.size() + markup.size() / 8);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = markup.indexOf(kLineStart, pos);
        if (start < 0)
            break;
        // The shortest run: the first "</span>" after "<br" closes the match. When there
        // is none, no later "<br" has one either.
        const qsizetype runStart = start + kLineStart.size();
        const qsizetype close = markup.indexOf(kSpanEnd, runStart);
        if (close < 0)
            break;
        const qsizetype end = close + kSpanEnd.size();
        const qsizetype afterBracket =
            runStart < close && markup.at(runStart) == u'>' ? runStart + 1 : runStart;
        out += markup.mid(pos, start - pos);
        if (isSpacesOnly(markup.mid(afterBracket, close - afterBracket))) {
            const qsizetype n = end - start;
            const qsizetype k = n > kEmptyRewriteLength ? n - kEmptyRewriteLength : 0;
            out += u"<br>";
            for (qsizetype i = 0; i < k; ++i)
                out += kNbsp;
            out += kSpanEnd;
        } else {
            out += markup.mid(start, end - start);
        }
        pos = end;
    }
    out += markup.mid(pos);
    return out;
}

QString CutResultMarkup(QStringView page)
{
    const qsizetype start = page.indexOf(QStringView(kResultStartMarker));
    const QStringView fromStart = start < 0 ? page : page.mid(start);
    const qsizetype end = fromStart.indexOf(QStringView(kResultEndMarker));
    if (end < 0) {
        throw TramlexError(
            QCoreApplication::translate("ResultPage", "The result page of the translation web form holds no translation."));
    }
    QString text = fromStart.left(end).toString();
    text.remove(QStringLiteral("</div>"));
    if (text.contains(u'?'))
        text = RewriteResultLines(text);
    return text;
}

QString WrapResultMarkup(QStringView markup)
{
    return QStringLiteral("<html><head><title>result</title></head><body>") + markup +
           QStringLiteral("</body></html>");
}

QString RenderHtmlToText(const QString& html)
{
    InertHtmlDocument document;
    document.setHtml(html);
    QString text = document.toRawText();
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // start of a frame (a table, for one)
        case 0xFDD1: // end of a frame
            out += u'\n';
            break;
        case QChar::ObjectReplacementCharacter: // where an image stood
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ExtractPageResult(const QString& page)
{
    return RenderHtmlToText(WrapResultMarkup(CutResultMarkup(page)));
}
