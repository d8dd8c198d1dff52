#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can take the boxes
// instead of showing them.
class MessageBoxes
{
public:
    enum class Kind { Information, Error };
    struct Shown
    {
        Kind kind;
        QString title;
        QString text;
    };

    // A plain message: the text and one OK button.
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void error(QWidget* parent, const QString& title, const QString& text);

    // While capturing, boxes are recorded and not shown; takeCaptured() hands them over.
    static void setCapturing(bool capturing);
    static QList<Shown> takeCaptured();

private:
    static void show(Kind kind, QWidget* parent, const QString& title, const QString& text);
};
