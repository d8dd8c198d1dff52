#include "networkmodule/resultpage.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace {

constexpr QStringView kLineStart = u"<br";
constexpr QStringView kSpanEnd = u"</span>";
constexpr QStringView kDivEnd = u"</div>";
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

// Whether the tag stands at that position of the text (compared in place: this runs
// for every "<" of the page).
bool tagAt(QStringView text, qsizetype at, QStringView tag)
{
    if (text.size() - at < tag.size())
        return false;
    const char16_t* here = text.utf16() + at;
    const char16_t* pattern = tag.utf16();
    for (qsizetype k = 0; k < tag.size(); ++k) {
        if (here[k] != pattern[k])
            return false;
    }
    return true;
}

// The first tag at or after from. The search jumps from one "<" to the next with Qt's
// vectorised character search, faster on markup than a substring search.
qsizetype findTag(QStringView text, QStringView tag, qsizetype from)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (tagAt(text, at, tag))
            return at;
    }
    return -1;
}

// The text up to the end marker with every "</div>" left out, in one pass over its
// tags; nothing when the end marker is missing.
std::optional<QString> cutAtEndMarker(QStringView text)
{
    const QStringView endMarker(kResultEndMarker);
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        if (tagAt(text, at, kDivEnd)) {
            out += text.mid(copied, at - copied);
            copied = at + kDivEnd.size();
            at = copied - 1;
        } else if (tagAt(text, at, endMarker)) {
            out += text.mid(copied, at - copied);
            return out;
        }
    }
    return std::nullopt;
}

} // namespace

QString RewriteResultLines(QStringView markup)
{
    QString out;
    out.reserve(markup.size() + markup.size() / 8);
    qsizetype copied = 0; // markup before this is in out
    qsizetype pos = 0;    // where the next match is searched from
    for (;;) {
        const qsizetype start = findTag(markup, kLineStart, pos);
        if (start < 0)
            break;
        // The shortest run: the first "</span>" after "<br" closes the match. When there
        // is none, no later "<br" has one either.
        const qsizetype runStart = start + kLineStart.size();
        const qsizetype close = findTag(markup, kSpanEnd, runStart);
        if (close < 0)
            break;
        const qsizetype end = close + kSpanEnd.size();
        const qsizetype afterBracket = runStart < close && markup.at(runStart) == u'>' ? runStart + 1 : runStart;
        if (isSpacesOnly(markup.mid(afterBracket, close - afterBracket))) {
            const qsizetype n = end - start;
            const qsizetype k = n > kEmptyRewriteLength ? n - kEmptyRewriteLength : 0;
            out += markup.mid(copied, start - copied);
            out += u"<br>";
            for (qsizetype i = 0; i < k; ++i)
                out += kNbsp;
            out += kSpanEnd;
            copied = end;
        }
        pos = end;
    }
    out += markup.mid(copied);
    return out;
}

QString CutResultMarkup(QStringView page)
{
    const qsizetype start = page.indexOf(QStringView(kResultStartMarker));
    const QStringView fromStart = start < 0 ? page : page.mid(start);
    std::optional<QString> cut = cutAtEndMarker(fromStart);
    if (!cut) {
        throw TramlexError(QCoreApplication::translate(
            "ResultPage", "The result page of the translation web form holds no translation."));
    }
    QString text = std::move(*cut);
    if (text.contains(u'?'))
        text = RewriteResultLines(text);
    return text;
}

QString WrapResultMarkup(QStringView markup)
{
    return QStringLiteral("<html><head><title>result</title></head><body>") + markup + QStringLiteral("</body></html>");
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
