#include "InfoBox.h"

#include "app/Catalogue.h"

#include <QApplication>
#include <QMessageBox>

void InfoBox(QWidget *parent, const QString &englishText)
{
    // Callers also pass server answers through here (an unknown text comes
    // back untranslated), so nothing is read as markup.
    PlainMessageBox(parent, GetLang(englishText));
}

QMessageBox::StandardButton PlainMessageBox(QWidget *parent, const QString &text,
                                            QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
