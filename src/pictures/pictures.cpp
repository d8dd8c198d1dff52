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

// One picture file, taken out of the program's resources. They are stored compressed: the
// pixels, mostly flat colour, take a tenth of the room in the program, which the kernel
// maps in blocks around every page read.
class PictureFileReader
{
public:
    explicit PictureFileReader(const QString& name)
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

    // The picture in sizes().at(index).
    QImage image(qsizetype index) const
    {
        const PictureFile::Entry& entry = m_entries.at(index);
        QImage image(int(entry.width), int(entry.height), QImage::Format_ARGB32_Premultiplied);
        const char* pixels = m_file.constData() + entry.offset;
        const qsizetype line = qsizetype(entry.width) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), pixels + y * line, size_t(line));
        return image;
    }

private:
    QByteArray m_file;
    QList<PictureFile::Entry> m_entries;
};

// Which of the sizes drawn shows wanted: the smallest that covers it, else the largest;
// -1 when there is none.
qsizetype BestSize(const QList<QSize>& sizes, const QSize& wanted)
{
    const auto covers = [&wanted](const QSize& size) {
        return size.width() >= wanted.width() && size.height() >= wanted.height();
    };
    qsizetype best = -1;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSize& size = sizes.at(i);
        if (best < 0) {
            best = i;
            continue;
        }
        const QSize& chosen = sizes.at(best);
        if (covers(size) ? !covers(chosen) || size.width() < chosen.width()
                         : !covers(chosen) && size.width() > chosen.width())
            best = i;
    }
    return best;
}

// The size shown for wanted: the picture's shape, as large as fits.
QSize FittingSize(const QList<QSize>& sizes, const QSize& wanted)
{
    const qsizetype best = BestSize(sizes, wanted);
    if (best < 0 || wanted.isEmpty())
        return {};
    return sizes.at(best).scaled(wanted, Qt::KeepAspectRatio);
}

// The picture at size in device pixels (scaled smoothly from the size BestSize chooses),
// as the mode shows it; kept in Qt's pixmap cache.
QPixmap PictureAt(const QString& name, const QSize& size, QIcon::Mode mode)
{
    const QString key =
        QStringLiteral("tramlex-picture:%1:%2x%3:%4").arg(name).arg(size.width()).arg(size.height()).arg(int(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const PictureFileReader file(name);
    const QList<QSize> sizes = file.sizes();
    const qsizetype best = BestSize(sizes, size);
    if (best < 0 || size.isEmpty())
        return {};
    QImage image = file.image(best);
    if (image.size() != size)
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap = QPixmap::fromImage(image);
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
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
        // Drawn into its size in the painter's units: a pixel for each of the device's.
        const QPixmap shown = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        const QSize size = (QSizeF(shown.size()) / ratio).toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect), shown);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return FittingSize(sizes(), size); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes(); }
    QIconEngine* clone() const override { return new PictureIconEngine(m_name); }
    QString key() const override { return QStringLiteral("tramlex-picture"); }

private:
    // Read once: styles ask for the icon's size at every paint.
    const QList<QSize>& sizes()
    {
        if (!m_sizesRead) {
            m_sizes = PictureFileReader(m_name).sizes();
            m_sizesRead = true;
        }
        return m_sizes;
    }

    QString m_name;
    QList<QSize> m_sizes;
    bool m_sizesRead = false;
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
