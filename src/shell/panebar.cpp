/*
 * Adds text-only buttons to one shared row at the bottom of a group box. The row is made for the
 * first button and found again by its object name for later ones.
 */
#include "shell/panebar.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QToolButton>

namespace {

const QString kRowName = QStringLiteral("paneButtons");

QHBoxLayout& Row(QGroupBox& pane)
{
    if (auto* row = pane.findChild<QHBoxLayout*>(kRowName))
        return *row;
    auto* row = new QHBoxLayout;
    row->setObjectName(kRowName);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addStretch(1);
    // The cast is unchecked: the pane must already have a box layout. Adding the row makes it a
    // descendant of the pane, where findChild() finds it next time.
    static_cast<QBoxLayout*>(pane.layout())->addLayout(row);
    return *row;
}

} // namespace

QToolButton& AddPaneButton(QGroupBox& pane, QAction& action, const QString& objectName)
{
    auto* button = new QToolButton(&pane);
    button->setObjectName(objectName);
    button->setDefaultAction(&action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    Row(pane).addWidget(button);
    return *button;
}
