#include "shell/groupframestyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

const QString kFusion = QStringLiteral("fusion");
constexpr int kBorder = 6; // the picture's corners are this many pixels square

// Fusion's frame picture: a clear first row and column, then a grey outline rounded at
// the corners, a faint dark line inside it and a fainter shade over the middle. Alpha and
// grey by distance from the outline: rows down from the top one, columns in from the side.
struct Shade
{
    uchar alpha;
    uchar grey;
};
constexpr Shade kCorner[5][5] = {
    {{0x0d, 0x27}, {0x34, 0x5d}, {0x34, 0x6c}, {0x32, 0x75}, {0x32, 0x75}},
    {{0x39, 0x62}, {0x1f, 0x5a}, {0x0a, 0x00}, {0x08, 0x00}, {0x07, 0x00}},
    {{0x34, 0x6c}, {0x09, 0x00}, {0x03, 0x00}, {0x03, 0x00}, {0x03, 0x00}},
    {{0x32, 0x75}, {0x08, 0x00}, {0x03, 0x00}, {0x03, 0x00}, {0x03, 0x00}},
    {{0x32, 0x75}, {0x07, 0x00}, {0x03, 0x00}, {0x03, 0x00}, {0x03, 0x00}},
};

QPixmap FramePicture()
{
    // Corners of kBorder pixels and one pixel between them, which the drawing stretches.
    constexpr int kSide = 2 * kBorder + 1;
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const auto fromOutline = [](int i) { return i <= kBorder ? i - 1 : kSide - 1 - i; };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int row = fromOutline(y);
            const int column = fromOutline(x);
            if (row < 0 || column < 0)
                continue;
            const Shade shade = kCorner[std::min(row, 4)][std::min(column, 4)];
            picture.setPixel(x, y, qRgba(shade.grey, shade.grey, shade.grey, shade.alpha));
        }
    }
    return QPixmap::fromImage(picture);
}

} // namespace

GroupFrameStyle::GroupFrameStyle() : QProxyStyle(QStyleFactory::create(kFusion)), m_frame(FramePicture()) {}

void GroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As Fusion places it: below the title, unless the box has neither title nor check box.
    constexpr int kTopMargin = 3;
    int top = kTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(kBorder, kBorder, kBorder, kBorder),
                      m_frame);
}

void UseGroupFrameStyle()
{
    if (QApplication::style()->name() == kFusion)
        QApplication::setStyle(new GroupFrameStyle);
}
