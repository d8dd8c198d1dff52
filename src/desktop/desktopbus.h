#pragma once

#include <QString>

// The program's names on the session bus: the bus name is the application ID, the object
// path is derived from it, and one interface carries every method.
namespace DesktopBus {

inline QString serviceName()
{
    return QStringLiteral(TRAMLEX_APP_ID);
}
inline QString objectPath()
{
    return QStringLiteral("/") + QStringLiteral(TRAMLEX_APP_ID).replace(u'.', u'/');
}
inline QString interfaceName()
{
    return QStringLiteral(TRAMLEX_APP_ID);
}

// The errors a method answers with; the message is the sentence the window would show.
inline QString busyError()
{
    return interfaceName() + QStringLiteral(".Error.Busy"); // a translation is under way
}
inline QString refusedError()
{
    return interfaceName() + QStringLiteral(".Error.Refused"); // the service declined the text
}
inline QString failedError()
{
    return interfaceName() + QStringLiteral(".Error.Failed"); // the service could not be asked, or failed
}
inline QString unknownLanguageError()
{
    return interfaceName() + QStringLiteral(".Error.UnknownLanguage"); // a code not in the catalogue
}

} // namespace DesktopBus
