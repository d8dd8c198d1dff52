#pragma once

#include <QString>

class QFile;

// Opens the file for reading if it is a regular file: a FIFO, a device or a folder put in a
// dictionary's place is refused rather than waited on (opening a FIFO blocks until someone
// writes to it). Checked on the file opened, not by name first. Empty when opened; else
// why not, in English (QFile's own words, or that it is no regular file).
QString OpenRegularFile(QFile& file);
