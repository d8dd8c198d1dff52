/*
 * Shows modal message boxes, or records them and answers from a preset while capturing. The public
 * helpers differ only in the kind and the extra buttons they hand to show(), whose result is the
 * index of the extra button pressed, or -1 for OK. The capture flag, the preset and the recorded
 * boxes are shared by the whole process, so they carry over from one caller to the next until
 * setCapturing() resets them.
 */
#include "shell/messageboxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
bool g_capturing = false;
int g_choice = -1;
QList<MessageBoxes::Shown> g_captured;
} // namespace

void MessageBoxes::plain(QWidget* parent, const QString& title, const QString& text)
{
    show(Kind::Plain, parent, title, text);
}

void MessageBoxes::information(QWidget* parent, const QString& title, const QString& text)
{
    show(Kind::Information, parent, title, text);
}

void MessageBoxes::error(QWidget* parent, const QString& title, const QString& text)
{
    show(Kind::Error, parent, title, text);
}

bool MessageBoxes::errorOffering(QWidget* parent, const QString& title, const QString& text, const QString& action)
{
    return show(Kind::Error, parent, title, text, {action}) == 0;
}

int MessageBoxes::errorOfferingChoice(QWidget* parent, const QString& title, const QString& text,
                                      const QStringList& actions)
{
    return show(Kind::Error, parent, title, text, actions);
}

void MessageBoxes::setCapturing(bool capturing)
{
    g_capturing = capturing;
    // Switching capture on or off drops the preset as well as the records, so an answer has to be
    // set after this call.
    g_choice = -1;
    g_captured.clear();
}

void MessageBoxes::setCapturedAnswer(bool pressesAction)
{
    g_choice = pressesAction ? 0 : -1;
}

void MessageBoxes::setCapturedChoice(int action)
{
    g_choice = action;
}

QList<MessageBoxes::Shown> MessageBoxes::takeCaptured()
{
    return std::exchange(g_captured, {});
}

int MessageBoxes::show(Kind kind, QWidget* parent, const QString& title, const QString& text,
                       const QStringList& actions)
{
    if (g_capturing) {
        g_captured.append({kind, title, text, actions.value(0), actions});
        // The preset stays for later boxes. An index the box doesn't have counts as OK: a preset
        // of 0 on a box without actions gives -1.
        return g_choice < actions.size() ? g_choice : -1;
    }
    const QMessageBox::Icon icon = kind == Kind::Error         ? QMessageBox::Critical
                                   : kind == Kind::Information ? QMessageBox::Information
                                                               : QMessageBox::NoIcon;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    QList<QPushButton*> offered;
    for (const QString& action : actions)
        offered.append(box.addButton(action, QMessageBox::ActionRole));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // OK is not in the list, so indexOf() yields -1 for it.
    return int(offered.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}
