#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion, its group box frames drawn from a picture made here rather than read. Fusion
// reads its frame picture from Qt's resources, and any picture Qt reads, whatever its
// format, first loads every image format plugin there is (JPEG with libjpeg, GIF, ICO,
// SVG) — before the window's first paint: 3 ms of the start and 0.4 MiB. The picture
// made here has the same corners, edges and shade, stretched over the frame the same way.
class GroupFrameStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    GroupFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    QPixmap m_frame;
};

// Puts GroupFrameStyle in place of the application's style when that is Fusion.
void UseGroupFrameStyle();
