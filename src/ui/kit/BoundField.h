#pragma once

#include "kit/Binding.h"

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// One control bound to one field of a record, in step with the field when someone else changes it (a pull, another
// screen). The owner calls follow() when the record changes: a control the user is not editing shows the stored value
// at once; the one being edited (it has the focus, the window may be in the background) keeps what the user has in it
// until it loses the focus, and then shows the stored value. Showing a value never writes it back.
//
// A text control also writes what the user types, at each change. While it still shows the text that someone else
// has since replaced, a change writes only the user's own edit, made to the stored text (TextMerge::rebase): never
// the whole text as shown, which would put the older text back over the newer one.
class BoundField : public QObject {
    Q_OBJECT

public:
    static BoundField* text(QLineEdit* edit, Binding<QString> value);
    static BoundField* text(QPlainTextEdit* edit, Binding<QString> value);
    // A control whose edits its owner writes (a date, a choice): inStep tells whether it shows the stored value,
    // show puts the stored value in it, without writing.
    static BoundField* control(QWidget* widget, std::function<bool()> inStep, std::function<void()> show);

    // The user is editing the control: it has the focus and can be typed in.
    bool isEditing() const;
    // Puts the stored value into the control, unless the user is editing it.
    void follow();

signals:
    // The user's change was written into the record.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BoundField(QWidget* control);
    void bindText(Binding<QString> value, std::function<QString()> shown, std::function<void(const QString&)> put);
    void write();

    QWidget* m_control;
    std::function<bool()> m_inStep;
    std::function<void()> m_show;
    bool m_focused = false;
    bool m_showing = false;
    bool m_writing = false;

    Binding<QString> m_value;
    std::function<QString()> m_shownText;
    // The text as the control had it when it last showed or wrote the field.
    QString m_lastText;
};
