// tramlex-picturec OUT SVG WIDTHxHEIGHT...: draws the SVG picture at each size into OUT
// (see picturefile.h), so that the program shows its pictures without Qt SVG and the
// image plugins. Run by the build.

#include "pictures/picturefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSaveFile>
#include <QSize>

#include <cstdio>
#include <cstring>

namespace {

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString& why)
{
    std::fprintf(stderr, "tramlex-picturec: %s\n", qUtf8Printable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before reading: Qt finds its image format plugins, the SVG one among them, through
    // the application's library paths.
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3)
        return fail(QStringLiteral("usage: tramlex-picturec OUT SVG WIDTHxHEIGHT..."));

    QList<QImage> images;
    for (const QString& sizeText : arguments.mid(2)) {
        bool wide = false;
        bool high = false;
        // "32x24" gives 32 and 24; "32" has no second section, so its toInt fails.
        const QSize size(sizeText.section(u'x', 0, 0).toInt(&wide), sizeText.section(u'x', 1, 1).toInt(&high));
        // isEmpty() also turns down zero and negative sides.
        if (!wide || !high || size.isEmpty())
            return fail(QStringLiteral("not a size: ") + sizeText);
        // A new reader for each size, so that the SVG is drawn at that size and not resampled from
        // another.
        QImageReader reader(arguments.at(1), "svg");
        reader.setScaledSize(size);
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || image.size() != size)
            return fail(QStringLiteral("%1: %2").arg(arguments.at(1), reader.errorString()));
        images.append(image);
    }

    // Room for the header and all entries comes first, so that pixels can be appended while the
    // entries are filled in.
    QByteArray file(sizeof(PictureFile::Header) + images.size() * sizeof(PictureFile::Entry), '\0');
    PictureFile::Header header{};
    std::memcpy(header.magic, PictureFile::kMagic, sizeof header.magic);
    header.count = quint32(images.size());
    std::memcpy(file.data(), &header, sizeof header);
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& image = images.at(i);
        // file.size() is the offset because this picture's pixels are not appended yet. For 16x16
        // and 32x32, the header (8 bytes) and two entries (12 each) put the first at 32 and the
        // second at 32 + 1024 = 1056.
        const PictureFile::Entry entry{quint32(image.width()), quint32(image.height()), quint32(file.size())};
        // data() is fetched anew on each pass, as append() may move the buffer.
        std::memcpy(file.data() + sizeof header + i * sizeof entry, &entry, sizeof entry);
        for (int y = 0; y < image.height(); ++y)
            file.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    }
    // QSaveFile replaces OUT only on commit(), so a failed write leaves an earlier file as it was.
    QSaveFile out(arguments.at(0));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
        return fail(QStringLiteral("%1: %2").arg(arguments.at(0), out.errorString()));
    return 0;
}
