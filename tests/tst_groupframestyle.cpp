// The group boxes' frames look as Fusion draws them, and drawing them loads no image
// format plugin.
#include "shell/groupframestyle.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The box is drawn off screen: grab() lays it out and renders it without show(). It is built
// afresh on each call, so it takes whichever application style is set at that moment. The layout
// hands the editor to the box as its child, and both go when the function returns.
QImage Drawn(const QString& title, bool checkable)
{
    QGroupBox box(title);
    box.setCheckable(checkable);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QPlainTextEdit);
    box.resize(240, 120);
    return box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Fusion, then this program's proxy of it.
void UseOurStyle()
{
    // Fusion has to be in place first, since UseGroupFrameStyle() leaves other styles as they are,
    // as otherStylesStay() checks.
    QApplication::setStyle(QStringLiteral("Fusion"));
    UseGroupFrameStyle();
}

// Looks through the files Linux has mapped into this process. The answer covers whatever was
// loaded so far, not one drawing, so the order of the tests matters.
bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestGroupFrameStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: Fusion's own drawing in the next test loads the plugins.
    void drawingLoadsNoImagePlugin()
    {
        UseOurStyle();
        QVERIFY(qobject_cast<GroupFrameStyle*>(QApplication::style()));
        // The picture is dropped; only what drawing it loads counts here.
        Drawn(QStringLiteral("原文"), false);
        QVERIFY(!ImagePluginLoaded());
    }

    void looksAsFusionDrawsIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("titled") << QStringLiteral("原文 Original Text") << false;
        QTest::newRow("untitled") << QString() << false;
        QTest::newRow("checkable") << QStringLiteral("Aim Text") << true;
    }
    void looksAsFusionDrawsIt()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        UseOurStyle();
        // Without the proxy in place, Fusion would be compared with itself and the test would
        // prove nothing.
        QVERIFY(qobject_cast<GroupFrameStyle*>(QApplication::style()));
        const QImage ours = Drawn(title, checkable);

        QApplication::setStyle(QStringLiteral("Fusion"));
        const QImage fusions = Drawn(title, checkable);
        // Fusion's picture is lit from one side: its other corners differ from the first
        // by a shade or two.
        QCOMPARE(ours.size(), fusions.size());
        int worst = 0;
        QPoint where;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = fusions.pixel(x, y);
                // The largest gap in one channel, not their sum: gaps of 2, 1, 2 and 0 give 2,
                // which still passes, while a single gap of 3 fails.
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (difference > worst) {
                    worst = difference;
                    where = QPoint(x, y);
                }
            }
        }
        QVERIFY2(worst <= 2,
                 qPrintable(QStringLiteral("differs by %1 at (%2, %3)").arg(worst).arg(where.x()).arg(where.y())));
    }

    void otherStylesStay()
    {
        QApplication::setStyle(QStringLiteral("Windows"));
        UseGroupFrameStyle();
        // name() gives the style's key in lower case; a proxy put over it would not pass for the
        // plain style.
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    }
};

QTEST_MAIN(TestGroupFrameStyle)
#include "tst_groupframestyle.moc"
