#include "history/historystore.h"

#include <QStandardPaths>

// The first outline: the store opens nothing yet.
struct HistoryStore::Private
{
};

QString HistoryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tramlex/history.sqlite");
}

HistoryStore::HistoryStore(const QString&) : d(std::make_unique<Private>()) {}
HistoryStore::~HistoryStore() = default;
bool HistoryStore::isOpen() const
{
    return false;
}
QString HistoryStore::notice() const
{
    return {};
}
void HistoryStore::setLimit(int maxEntries)
{
    m_limit = maxEntries;
}
qint64 HistoryStore::record(const HistoryEntry&)
{
    return 0;
}
QList<HistoryEntry> HistoryStore::latest(int, int) const
{
    return {};
}
QList<HistoryEntry> HistoryStore::search(const QString&, int) const
{
    return {};
}
bool HistoryStore::remove(qint64)
{
    return false;
}
bool HistoryStore::clear()
{
    return false;
}
bool HistoryStore::setStarred(qint64, bool)
{
    return false;
}
QList<HistoryEntry> HistoryStore::wordBook() const
{
    return {};
}
int HistoryStore::count() const
{
    return 0;
}
