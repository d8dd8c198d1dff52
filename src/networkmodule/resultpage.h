#pragma once

#include "service/servicewire.h"

#include <QString>
#include <QStringView>

// The markup of the translation cut out of a result page: from the start marker (or the
// page's start when it has none) up to the end marker, every "</div>" removed and, when
// a "?" is left in it, the line rewrite applied. Throws TramlexError when the page has
// no end marker: such a page holds no translation.
QString CutResultMarkup(QStringView page);

// The line rewrite, in one pass. Each match of "<br", an optional ">", the shortest run
// up to the next "</span>" and that "</span>", searched from the start on, the next one
// after the end of the previous, whose run is made of spaces alone (or is empty) becomes
// "<br>", k times "&nbsp;" and "</span>", k being the length of the match less 11 (0 for
// shorter ones); so the blanks that open a line stay visible. Other matches stay as they are.
QString RewriteResultLines(QStringView markup);

// "<html><head><title>result</title></head><body>" + markup + "</body></html>"
QString WrapResultMarkup(QStringView markup);

// The text the markup shows once rendered: markup dropped, character references decoded
// ("&nbsp;" stays U+00A0), each line or paragraph break and frame edge as "\n", no
// placeholder for images. The markup comes from outside: nothing it refers to (style
// sheets, images) is loaded, from disk or elsewhere, and no file is written.
QString RenderHtmlToText(const QString& html);

// The translation held by a result page: cut, wrapped and rendered to plain text.
QString ExtractPageResult(const QString& page);
