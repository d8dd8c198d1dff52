#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures the main window shows from its start (the side bar's icons, the logo, the
// program's icon), drawn ahead from their SVG sources by the build in the sizes shown and
// twice those for screens of high density. Showing one loads neither Qt SVG nor the image
// plugins that any picture read from a file brings in; a size in between is scaled
// smoothly from the nearest larger one.
// name: the source's file name in resources/pictures without ".svg" ("globe").

// An icon whose pixmaps are made when they are first painted.
QIcon PictureIcon(const QString& name);
// The picture in the size that fits size (device-independent pixels) on a screen of
// devicePixelRatio; a null pixmap for a name the build did not draw.
QPixmap PicturePixmap(const QString& name, const QSize& size, qreal devicePixelRatio);
