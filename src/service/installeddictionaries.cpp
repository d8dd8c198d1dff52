// The dictionaries installed with the program, opened where the dictionary library
// finds them. Kept apart from the engine so that the engine can be built and tested
// with dictionaries of any kind.
#include "service/dictionaryengine.h"

#include <QDebug>

DictionaryList InstalledDictionaries()
{
    DictionaryList files;
    const QString folder = DictionaryFolder();
    if (folder.isEmpty())
        return files;
    for (const QString& path : DictionaryFilesIn(folder)) {
        try {
            files.push_back(DictionaryFile::open(path));
        } catch (const DictionaryError& e) {
            // One broken file leaves the others working.
            qWarning().noquote() << e.message();
        }
    }
    return files;
}
