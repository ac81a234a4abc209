#pragma once

#include <QString>

class QWidget;

// The information box: an information icon, the translated text and one OK button.
void InfoBox(QWidget *parent, const QString &englishText);
