#pragma once

#include <QApplication>

// The wait cursor for the life of a scope, restored on every way out.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

// Marks an operation as running for the life of a scope.
class BusyScope
{
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    Q_DISABLE_COPY_MOVE(BusyScope)

private:
    bool& m_flag;
};
