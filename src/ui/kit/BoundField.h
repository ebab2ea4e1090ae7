#pragma once

#include "kit/Binding.h"
#include "platform/TextMerge.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// One control bound to one field of a record, in step with the field when someone else changes it (a pull, another
// screen). The owner calls follow() when the record changes: a control the user is not editing shows the stored value
// at once; the one being edited (it has the focus, the window may be in the background) keeps what the user has in it
// until it loses the focus, and then shows the stored value. Showing a value never writes it back.
//
// A text control also writes what the user types, at each change, made to the stored text itself: the characters a
// control shows otherwise (a no-break space, a CR LF, a line separator in a multi-line text) stay as they are stored
// wherever the user did not type. A stored text the control cannot hold whole (longer than a line may be) is shown
// read-only and never written back cut. While the control still shows the text that someone else has since replaced,
// a change writes only the user's own edit, made to the stored text (TextMerge::rebase): never the whole text as
// shown, which would put the older text back over the newer one; and the field tells that the user's text was not
// kept (lostEdit()).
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
    // Someone else's text replaced what the user typed in the control since it last showed the stored value; it
    // stays so until the user comes back to the control, or the control is about to show another record.
    bool lostEdit() const { return m_lostEdit; }
    // The control will show another record: what it told of the one it showed no longer holds.
    void leaveRecord() { setLostEdit(false); }

signals:
    // The user's change was written into the record.
    void edited();
    void lostEditChanged(bool lost);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a text control shows a stored text: each character it shows stands for one group of stored characters.
    struct Shown {
        std::function<QString()> read;
        std::function<void(const QString&)> put;
        // The length of the group of stored characters at a place, and the character shown for it.
        std::function<qsizetype(const QString&, qsizetype)> group;
        std::function<QChar(const QString&, qsizetype)> shownAs;
        // Typed characters as they are stored.
        std::function<QString(const QString&)> typed;
        std::function<std::optional<TextMerge::Edit>()> selection;
        std::function<void(bool)> setReadOnly;
    };

    explicit BoundField(QWidget* control);
    void bindText(Binding<QString> value, Shown shown);
    void showText();
    void write();
    // The form the control shows of a stored text, with the place in the stored text of each shown character.
    QString shownForm(const QString& stored, QList<qsizetype>& places) const;
    // Takes in a stored text another writer changed while the user edits the control.
    void heard(const QString& stored);
    void setLostEdit(bool lost);

    QWidget* m_control;
    std::function<bool()> m_inStep;
    std::function<void()> m_show;
    bool m_focused = false;
    bool m_showing = false;
    bool m_writing = false;

    Binding<QString> m_value;
    Shown m_shown;
    // The user's text in the stored characters, as the control shows it, and what the control shows.
    QString m_text;
    QString m_shownText;
    QList<qsizetype> m_places;
    // The stored text last written or shown; whether the user typed since the control last showed the stored text,
    // and the stretch of m_written that holds what he typed.
    QString m_written;
    bool m_typed = false;
    qsizetype m_typedFrom = 0;
    qsizetype m_typedTo = 0;
    bool m_cut = false;
    bool m_madeReadOnly = false;
    bool m_lostEdit = false;
    std::optional<TextMerge::Edit> m_selected;
};
