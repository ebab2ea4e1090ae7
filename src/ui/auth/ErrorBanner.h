#pragma once

#include <QWidget>

class QLabel;

// A failure told at the top of a card: a warning symbol and the message in light red, on a faint red rounded
// rectangle with a red border.
class ErrorBanner : public QWidget {
    Q_OBJECT

public:
    explicit ErrorBanner(QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
};
