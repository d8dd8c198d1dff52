#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can take the boxes
// instead of showing them.
class MessageBoxes
{
public:
    enum class Kind
    {
        Plain,
        Information,
        Error
    };
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
    };

    // The text and one OK button: with no icon, with the information icon, with the error icon.
    static void plain(QWidget* parent, const QString& title, const QString& text);
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void error(QWidget* parent, const QString& title, const QString& text);

    // While capturing, boxes are recorded and not shown; takeCaptured() hands them over.
    static void setCapturing(bool capturing);
    static QList<Shown> takeCaptured();

private:
    static void show(Kind kind, QWidget* parent, const QString& title, const QString& text);
};
