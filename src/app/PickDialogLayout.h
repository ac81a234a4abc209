#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The shape of the small pick dialogs (language, network): the list, then
// "OK" (the default button) and "Cancel" at the right.
template<typename Dialog, typename OkSlot, typename CancelSlot>
void layOutPickDialog(Dialog *dialog, QWidget *list, OkSlot ok, CancelSlot cancel, int minimumWidth)
{
    auto *okButton = new QPushButton(QStringLiteral("OK"), dialog);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addLayout(buttons);
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(minimumWidth, 0)));
}
