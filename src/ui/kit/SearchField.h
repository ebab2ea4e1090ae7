#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A search box: the magnifying glass, a borderless line for the text with its placeholder, and, while there is
// text, a clear button. It only edits the text; the caller reacts to textChanged.
class SearchField : public QWidget {
    Q_OBJECT

public:
    explicit SearchField(const QString& prompt, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLineEdit* lineEdit() const { return m_line; }
    QToolButton* clearButton() const { return m_clear; }

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_line;
    QToolButton* m_clear;
};
