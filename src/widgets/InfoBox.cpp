#include "InfoBox.h"

#include "Catalogue.h"

#include <QApplication>
#include <QMessageBox>

void InfoBox(QWidget *parent, const QString &englishText)
{
    QMessageBox::information(parent, QApplication::applicationName(), GetLang(englishText),
                             QMessageBox::Ok);
}
