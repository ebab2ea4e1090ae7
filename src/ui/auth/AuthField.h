#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// A labelled input of the sign-in cards: the label in small capitals, the input on a dark rounded frame, and under
// it the error in red (the frame then turns red) or, without an error, the hint, or nothing.
class AuthField : public QWidget {
    Q_OBJECT

public:
    AuthField(const QString& label, QLineEdit* content, QWidget* parent = nullptr);

    QLineEdit* content() const { return m_content; }
    QString label() const;

    const std::optional<QString>& hint() const { return m_hint; }
    void setHint(const std::optional<QString>& hint);
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);

    // The line under the input as shown: the error, else the hint; empty when there is none.
    QString shownMessage() const;

private:
    void refresh();

    QLabel* m_label;
    QWidget* m_frame;
    QLineEdit* m_content;
    QLabel* m_message;
    std::optional<QString> m_hint;
    std::optional<QString> m_error;
};
