#include "shell/historymodel.h"

#include "service/servicewire.h"

#include <QLocale>

namespace {

// A text on one line of a cell: line breaks and tabs become spaces.
QString OneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return line.trimmed();
}

} // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryModel::setEntries(const QList<HistoryEntry>& entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int HistoryModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id == id)
            return row;
    }
    return -1;
}

void HistoryModel::setStarred(int row, bool starred)
{
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).starred == starred)
        return;
    m_entries[row].starred = starred;
    const QModelIndex star = index(row, StarColumn);
    Q_EMIT dataChanged(star, star, {Qt::CheckStateRole, Qt::AccessibleTextRole});
    Q_EMIT starToggled(m_entries.at(row).id, starred);
}

void HistoryModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0, StarColumn), index(m_entries.size() - 1, ColumnCount - 1));
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QString HistoryModel::engineShown(const QString& engine)
{
    // The built-in engines by their names, or by what they are in the interface language.
    if (engine == u"dictionary")
        return tr("Dictionary");
    if (engine == QLatin1String(kGlossEngineId))
        return tr("Word by word");
    if (engine == u"opencc")
        return QStringLiteral("OpenCC");
    if (engine == u"apertium")
        return QStringLiteral("Apertium");
    return engine; // an online engine's name, a service's host
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const HistoryEntry& entry = m_entries.at(index.row());
    switch (index.column()) {
    case StarColumn:
        if (role == Qt::CheckStateRole)
            return entry.starred ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return entry.starred ? tr("In the word book") : tr("Not in the word book");
        return {};
    case TimeColumn:
        // The last time, and how many times when more than once.
        if (role == Qt::DisplayRole) {
            const QString last = entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            return entry.times > 1 ? tr("%1 (×%2)").arg(last).arg(entry.times) : last;
        }
        if (role == Qt::ToolTipRole) {
            const QString last = QLocale().toString(entry.time.toLocalTime(), QLocale::LongFormat);
            return entry.times > 1 ? tr("Translated %1 times, last on %2").arg(entry.times).arg(last) : last;
        }
        return {};
    case DirectionColumn:
        if (role == Qt::DisplayRole)
            return QString(entry.sourceCode + u" → " + entry.targetCode);
        return {};
    case SourceColumn:
    case ResultColumn: {
        const QString& text = index.column() == SourceColumn ? entry.sourceText : entry.result;
        if (role == Qt::DisplayRole)
            return OneLine(text);
        if (role == Qt::ToolTipRole) {
            if (index.column() == ResultColumn && !entry.reading.isEmpty())
                return QString(text + u"\n\n" + entry.reading);
            return text;
        }
        return {};
    }
    case EngineColumn:
        if (role == Qt::DisplayRole)
            return engineShown(entry.engine);
        return {};
    default:
        return {};
    }
}

bool HistoryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != StarColumn || role != Qt::CheckStateRole)
        return false;
    setStarred(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == StarColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case StarColumn:
            return QStringLiteral("★");
        case TimeColumn:
            return tr("Time");
        case DirectionColumn:
            return tr("Direction");
        case SourceColumn:
            return tr("Source text");
        case ResultColumn:
            return tr("Result");
        case EngineColumn:
            return tr("Engine");
        default:
            return {};
        }
    }
    if (section == StarColumn && (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole))
        return tr("Word book");
    return {};
}
