#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
        QString action;      // the second button's caption, if the box had one
        QStringList actions; // every button's caption beside OK, in order
    };

    // The text and one OK button: with no icon, with the information icon, with the error icon.
    static void plain(QWidget* parent, const QString& title, const QString& text);
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void error(QWidget* parent, const QString& title, const QString& text);

    // The error box with a second button beside OK that offers what would help; true when
    // the user pressed it.
    static bool errorOffering(QWidget* parent, const QString& title, const QString& text, const QString& action);
    // The same with several buttons: the index of the one pressed, or -1 for OK.
    static int errorOfferingChoice(QWidget* parent, const QString& title, const QString& text,
                                   const QStringList& actions);

    // While capturing, boxes are recorded and not shown; takeCaptured() hands them over.
    // What a captured box with a second button answers: pressed or not (not by default).
    static void setCapturing(bool capturing);
    static void setCapturedAnswer(bool pressesAction); // the first button
    static void setCapturedChoice(int action);         // the button at that index; -1: OK
    static QList<Shown> takeCaptured();

private:
    static int show(Kind kind, QWidget* parent, const QString& title, const QString& text,
                    const QStringList& actions = {});
};
