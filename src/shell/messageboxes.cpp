#include "shell/messageboxes.h"

#include <QMessageBox>

namespace {
bool g_capturing = false;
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

void MessageBoxes::setCapturing(bool capturing)
{
    g_capturing = capturing;
    g_captured.clear();
}

QList<MessageBoxes::Shown> MessageBoxes::takeCaptured()
{
    return std::exchange(g_captured, {});
}

void MessageBoxes::show(Kind kind, QWidget* parent, const QString& title, const QString& text)
{
    if (g_capturing) {
        g_captured.append({kind, title, text});
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Error         ? QMessageBox::Critical
                                   : kind == Kind::Information ? QMessageBox::Information
                                                               : QMessageBox::NoIcon;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}
