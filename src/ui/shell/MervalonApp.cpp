#include "MervalonApp.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor background(14, 15, 17);
    const QColor text(255, 255, 255);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(22, 23, 26));
    palette.setColor(QPalette::AlternateBase, QColor(28, 29, 33));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(28, 29, 33));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0xEE, 0x5A, 0x0E));
    palette.setColor(QPalette::HighlightedText, text);
    return palette;
}

} // namespace

MervalonApp::MervalonApp(QApplication& application)
{
    application.setApplicationName(QStringLiteral("Mervalon"));
    application.setApplicationDisplayName(QStringLiteral("Mervalon"));
    application.setApplicationVersion(QStringLiteral(MERVALON_VERSION));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(darkPalette());

    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Mervalon"));
    m_window->setMinimumSize(1100, 700);
    m_window->resize(1400, 880);
}

MervalonApp::~MervalonApp()
{
    delete m_window;
}

void MervalonApp::show()
{
    m_window->show();
}
