#pragma once

#include <QString>

#include <QMessageBox>

class QWidget;

// The information box: an information icon, the translated text and one OK button.
void InfoBox(QWidget *parent, const QString &englishText);

// A message box showing `text` exactly as it is, for text that came from the
// network: markup and links in it stay letters, never live rich text.
// Returns the button pressed.
QMessageBox::StandardButton PlainMessageBox(QWidget *parent, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Information);
