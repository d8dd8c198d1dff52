#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

// A file dialog for text files that lives as long as its window and remembers the last
// file chosen with it and the filter that was selected. Tests answer it in advance
// instead of showing it.
class TextFileDialog final
{
public:
    enum class Kind
    {
        Open,
        Save
    };

    // What a dialog was asked to show: recorded while answers are given in advance.
    struct Request
    {
        Kind kind;
        QString startFile;      // the file the dialog starts on (the last one chosen)
        QString selectedFilter; // the filter selected when it opens
    };

    explicit TextFileDialog(Kind kind);

    // Shows the dialog modally. Returns the chosen file, or an empty string when the user
    // cancelled. A file name without an extension is given ".txt" (the open dialog keeps a
    // name that exists as typed).
    QString choose(QWidget* parent);

    Kind kind() const { return m_kind; }
    const QString& lastFile() const { return m_lastFile; }

    // The dialog as choose() shows it: Qt's own widgets (so that "全部(*.*)" lists names
    // without a dot too), filters, default suffix, the remembered file and filter.
    std::unique_ptr<QFileDialog> createDialog(QWidget* parent) const;

    static QStringList nameFilters();
    static QString defaultSuffix();

    // Tests: while answering, choose() shows nothing, records its request and returns the
    // next queued answer; an empty answer, or none left, cancels.
    static void setAnswering(bool answering);
    static void answerNext(const QString& file, const QString& filter = {});
    static QList<Request> takeRequests();

private:
    QString accepted(QString file, const QString& filter);

    Kind m_kind;
    QString m_lastFile;
    QString m_lastFilter;
};

// Gives a file name without a dot the default extension; "notes" becomes "notes.txt".
QString WithDefaultSuffix(const QString& file, const QString& suffix);
