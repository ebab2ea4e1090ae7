#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// The message of a failure at the foot of a sheet: the warning symbol and the text, 11 semibold, in the soft error
// red, on at most two lines. Hidden while there is no message.
class ErrorLine : public QWidget {
    Q_OBJECT

public:
    explicit ErrorLine(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    // The text, as plain text; its object name is "errorMessage".
    QLabel* label() const { return m_text; }

private:
    QLabel* m_text;
};
