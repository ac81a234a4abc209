#include "MainWindow.h"

#include "AppState.h"
#include "Catalogue.h"

#include <QCloseEvent>
#include <QDir>

MainWindow::MainWindow(AppState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    if (!m_state.dataFolder.isEmpty()) {
        QDir().mkpath(m_state.dataFolder + QStringLiteral("temp"));
        QDir().mkpath(m_state.dataFolder + QStringLiteral("recordings"));
    }
    ChangeLanguage();
    resize(800, 644);
}

void MainWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Kestrel TV by Kestrel Rezudaz ltd")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT closed();
}
