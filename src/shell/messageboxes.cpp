#include "shell/messageboxes.h"

#include <QMessageBox>

namespace {
bool g_capturing = false;
QList<MessageBoxes::Shown> g_captured;
} // namespace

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
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Information, title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}
