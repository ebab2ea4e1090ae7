#pragma once

#include <QPointer>
#include <QWidget>

class QApplication;

// The application: its look and its one window.
class MervalonApp {
public:
    explicit MervalonApp(QApplication& application);
    ~MervalonApp();

    QWidget* window() const { return m_window; }
    void show();

private:
    QPointer<QWidget> m_window;
};
