// The pictures drawn ahead by the build: shown without Qt SVG or an image plugin, and
// pixel for pixel what their SVG sources draw at the sizes built.

#include "testenv.h"

#include "pictures/pictures.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QTest>

namespace {

QImage FromSource(const QString& name, const QSize& size)
{
    QImageReader reader(QStringLiteral(":/pictures/%1.svg").arg(name), "svg");
    reader.setScaledSize(size);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Drawn(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0); // compared pixel for pixel
    return image;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First, before anything here reads an SVG file.
    void nothingLoadedToShowThem()
    {
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        PictureIcon(QStringLiteral("globe")).paint(&painter, QRect(0, 0, 20, 20));
        painter.drawPixmap(0, 20, PicturePixmap(QStringLiteral("logo"), QSize(80, 21), 2.0));
        painter.end();
        QVERIFY(!PictureIcon(QStringLiteral("tramlex")).pixmap(24).isNull());
        QVERIFY(canvas.pixel(10, 10) != qRgb(255, 255, 255));
        const QByteArray maps = ReadBytes(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.contains("libQt6Gui"));
        for (const char* library : {"libQt6Svg", "imageformats", "iconengines"})
            QVERIFY2(!maps.contains(library), library);
    }

    void sameAsTheSource_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("side bar") << QStringLiteral("globe") << QSize(20, 20) << 1.0;
        QTest::newRow("side bar, twice the density") << QStringLiteral("globe") << QSize(20, 20) << 2.0;
        QTest::newRow("status bar") << QStringLiteral("language") << QSize(14, 14) << 1.0;
        QTest::newRow("logo, twice the density") << QStringLiteral("logo") << QSize(80, 21) << 2.0;
        QTest::newRow("program's icon") << QStringLiteral("tramlex") << QSize(48, 48) << 1.0;
    }
    void sameAsTheSource()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(qreal, ratio);
        const QPixmap drawn = PicturePixmap(name, size, ratio);
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        QCOMPARE(drawn.deviceIndependentSize().toSize(), size);
        QCOMPARE(Drawn(drawn), FromSource(name, size * ratio));
        QCOMPARE(Drawn(PictureIcon(name).pixmap(size, ratio)), FromSource(name, size * ratio));
    }

    // A size between two built ones is the larger one scaled down; the icon lists the
    // sizes built, as window managers ask for them.
    void otherSizes()
    {
        const QIcon icon = PictureIcon(QStringLiteral("tramlex"));
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        QCOMPARE(icon.pixmap(QSize(22, 22), 1.0).size(), QSize(22, 22));
        QCOMPARE(icon.pixmap(QSize(512, 512), 1.0).size(), QSize(512, 512)); // the largest, scaled up
        QVERIFY(icon.pixmap(QSize(20, 20), 1.0, QIcon::Disabled).toImage() !=
                icon.pixmap(QSize(20, 20), 1.0).toImage());
        QVERIFY(PicturePixmap(QStringLiteral("no such picture"), QSize(20, 20), 1.0).isNull());
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
