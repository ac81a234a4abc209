#include "InfoBox.h"

#include "app/Catalogue.h"

#include <QApplication>
#include <QMessageBox>

void InfoBox(QWidget *parent, const QString &englishText)
{
    QMessageBox::information(parent, QApplication::applicationName(), GetLang(englishText),
                             QMessageBox::Ok);
}
