#include "history/historystore.h"

QByteArray AnkiExport(const QList<HistoryEntry>&)
{
    return {};
}

QByteArray CsvExport(const QList<HistoryEntry>&)
{
    return {};
}
