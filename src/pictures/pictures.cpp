#include "pictures/pictures.h"

#include "pictures/picturefile.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

#include <cstring>

namespace {

// The sizes of one picture file. The files are stored compressed: the pixels, mostly
// flat colour, take a tenth of the room in the program, which the kernel maps in blocks
// around every page read.
class PictureSizes
{
public:
    explicit PictureSizes(const QString& name)
        : m_file(QResource(QStringLiteral(":/rasters/") + name + u".pic").uncompressedData())
    {
        PictureFile::Header header{};
        if (m_file.size() < qsizetype(sizeof header))
            return;
        std::memcpy(&header, m_file.constData(), sizeof header);
        if (std::memcmp(header.magic, PictureFile::kMagic, sizeof header.magic) != 0 ||
            m_file.size() < qsizetype(sizeof header + header.count * sizeof(PictureFile::Entry)))
            return;
        for (quint32 i = 0; i < header.count; ++i) {
            PictureFile::Entry entry{};
            std::memcpy(&entry, m_file.constData() + sizeof header + i * sizeof entry, sizeof entry);
            if (qint64(entry.offset) + qint64(entry.width) * entry.height * 4 <= m_file.size())
                m_entries.append(entry);
        }
    }

    QList<QSize> sizes() const
    {
        QList<QSize> sizes;
        for (const PictureFile::Entry& entry : m_entries)
            sizes.append(QSize(int(entry.width), int(entry.height)));
        return sizes;
    }

    // The size image() returns for wanted: the picture's shape, as large as fits.
    QSize fitting(const QSize& wanted) const
    {
        const PictureFile::Entry* best = bestFor(wanted);
        if (!best || wanted.isEmpty())
            return {};
        return QSize(int(best->width), int(best->height)).scaled(wanted, Qt::KeepAspectRatio);
    }

    // The smallest size that covers wanted, else the largest; scaled to fit wanted when
    // it is not that size.
    QImage image(const QSize& wanted) const
    {
        const PictureFile::Entry* best = bestFor(wanted);
        if (!best || wanted.isEmpty())
            return {};
        QImage image(int(best->width), int(best->height), QImage::Format_ARGB32_Premultiplied);
        const char* pixels = m_file.constData() + best->offset;
        const qsizetype line = qsizetype(best->width) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), pixels + y * line, size_t(line));
        if (image.size() == wanted)
            return image;
        return image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

private:
    const PictureFile::Entry* bestFor(const QSize& wanted) const
    {
        const PictureFile::Entry* best = nullptr;
        for (const PictureFile::Entry& entry : m_entries) {
            const bool covers = int(entry.width) >= wanted.width() && int(entry.height) >= wanted.height();
            const bool bestCovers = best && int(best->width) >= wanted.width() && int(best->height) >= wanted.height();
            if (!best || (covers && (!bestCovers || entry.width < best->width)) ||
                (!covers && !bestCovers && entry.width > best->width))
                best = &entry;
        }
        return best;
    }

    QByteArray m_file;
    QList<PictureFile::Entry> m_entries;
};

// The picture at size in device pixels, as the mode shows it; kept in Qt's pixmap cache.
QPixmap PictureAt(const QString& name, const QSize& size, QIcon::Mode mode)
{
    const QString key =
        QStringLiteral("tramlex-picture:%1:%2x%3:%4").arg(name).arg(size.width()).arg(size.height()).arg(int(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(PictureSizes(name).image(size));
    if (!pixmap.isNull() && mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

class PictureIconEngine final : public QIconEngine
{
public:
    explicit PictureIconEngine(QString name) : m_name(std::move(name)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return PictureAt(m_name, size, mode); }

    // Centred in rect, in its own shape.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap shown = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        shown.setDevicePixelRatio(ratio);
        const QSize size = (QSizeF(shown.size()) / ratio).toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect), shown);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return PictureSizes(m_name).fitting(size);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return PictureSizes(m_name).sizes(); }
    QIconEngine* clone() const override { return new PictureIconEngine(m_name); }
    QString key() const override { return QStringLiteral("tramlex-picture"); }

private:
    QString m_name;
};

} // namespace

QIcon PictureIcon(const QString& name)
{
    return QIcon(new PictureIconEngine(name));
}

QPixmap PicturePixmap(const QString& name, const QSize& size, qreal devicePixelRatio)
{
    QPixmap pixmap = PictureAt(name, (QSizeF(size) * devicePixelRatio).toSize(), QIcon::Normal);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
