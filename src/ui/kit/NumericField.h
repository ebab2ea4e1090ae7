#pragma once

#include <QWidget>

class QLineEdit;

// What the three numeric fields share: a line whose text is kept apart from the number it edits. The number is read
// from the text at every change of the text; the text is written from the number when the field comes on screen
// and when it loses the focus, never under the user's cursor.
class NumericField : public QWidget {
    Q_OBJECT

public:
    QLineEdit* lineEdit() const { return m_line; }
    bool isEditing() const { return m_focused; }

public slots:
    // To connect to the owner's change signal: the text follows the value unless the user is typing in it.
    void boundValueChanged();

protected:
    NumericField(const QString& title, QWidget* parent);

    // The text of the bound value.
    virtual QString formattedValue() const = 0;
    // What a text reads as, written back as text; a null text when it does not read.
    virtual QString reformatted(const QString& text) const = 0;
    // The reading rule: reads the text and writes the bound value when it changes.
    virtual void read(const QString& text) = 0;

    // The text shows the bound value (the field wrote it, or the user begins to type over it): what is typed from
    // now on replaces that value.
    virtual void startsFromValue() { }
    bool isRewriting() const { return m_rewriting; }

    void rewriteText();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_line;
    bool m_focused = false;
    bool m_rewriting = false;
};
