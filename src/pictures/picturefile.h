#pragma once

#include <QtGlobal>

// A picture drawn ahead, in one or more sizes: what tramlex-picturec writes and the
// program reads back without an image decoder (see pictures.h). The header, then one entry
// a size, then each size's pixels: QImage::Format_ARGB32_Premultiplied, width * 4 bytes a
// line, in the byte order of the machine that built the program.
namespace PictureFile {

inline constexpr char kMagic[4] = {'T', 'L', 'X', 'P'};

struct Header
{
    char magic[4];
    quint32 count; // sizes
};

struct Entry
{
    quint32 width;
    quint32 height;
    quint32 offset; // of the pixels, from the start of the file
};

} // namespace PictureFile
