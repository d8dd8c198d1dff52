#pragma once

#include "history/historystore.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the history window: one translation each, in the order given (newest first
// as the store hands them over). The star column is checkable; checking it changes the
// row at once and asks for the change through starToggled().
class HistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryModel)

public:
    enum Column
    {
        StarColumn,
        TimeColumn,
        DirectionColumn,
        SourceColumn,
        ResultColumn,
        EngineColumn,
        ColumnCount
    };

    explicit HistoryModel(QObject* parent = nullptr);

    void setEntries(const QList<HistoryEntry>& entries);
    const QList<HistoryEntry>& entries() const { return m_entries; }
    const HistoryEntry& entry(int row) const { return m_entries.at(row); }
    // The row that holds the entry, or -1.
    int rowOf(qint64 id) const;
    void setStarred(int row, bool starred);

    // The headers and the cells follow the interface language.
    void retranslate();
    // Who answered, as the engine column shows it: the built-in engines by their names or by
    // what they are ("Dictionary"), any other as recorded.
    static QString engineShown(const QString& engine);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void starToggled(qint64 id, bool starred);

private:
    QList<HistoryEntry> m_entries;
};
