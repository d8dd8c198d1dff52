#include "history/historystore.h"

HistoryRecorder::HistoryRecorder(const QString&, QObject* parent) : QObject(parent) {}

HistoryRecorder::~HistoryRecorder() = default;

void HistoryRecorder::record(HistoryEntry) {}

void HistoryRecorder::setEnabled(bool on)
{
    m_enabled = on;
}

void HistoryRecorder::setLimit(int) {}

void HistoryRecorder::withStore(std::function<QVariant(HistoryStore&)>, QObject*, std::function<void(QVariant)>) {}

void HistoryRecorder::post(std::function<void()>) {}
