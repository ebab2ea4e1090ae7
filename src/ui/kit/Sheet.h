#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class ModelContext;
class Record;
class SyncedRecord;

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of every sheet: a window-modal dialog of a fixed size (no larger than its screen's room, the body
// scrolling what it then cannot show) on the mood's page tone, with a header (a section
// title, the record's title in capitals, an optional line under it, and the sheet's buttons at the right) above a
// divider and a scrolling body.
//
// Return in a field presses the sheet's own default button (the primary one), or does nothing when the sheet has
// none: a button of the body that once held the keyboard never becomes its target. Escape presses the cancel button,
// or closes the sheet when it has none. A sheet opens with the keyboard on its first field, and Tab goes through its
// controls in reading order. The labels of all the form sections of one sheet share one column width, so the fields
// line up from section to section.
class Sheet : public QDialog {
    Q_OBJECT

public:
    enum class ButtonRole {
        primary, // the default action: the primary style, Return
        cancel, // the ghost style, Escape
        plain, // the ghost style, no key
    };

    struct Header {
        QString section;
        QString symbol = {};
        // The record's title; read again by refreshTitle() after each edit.
        std::function<QString()> title = {};
        QString line = {};
    };

    Sheet(QSize size, Header header, QWidget* parent = nullptr);

    // The title as the header shows it.
    QString headerTitle() const;
    // Reads the record's title again.
    void refreshTitle();

    // A button of the header, after those already there.
    QPushButton* addButton(const QString& text, ButtonRole role);

    // Adds a widget at the end of the scrolling body.
    void addToBody(QWidget* widget);
    // A titled group of the body; its rows are added by the caller.
    QFormLayout* addSection(const QString& title);
    // Puts a content of its own, which scrolls what it needs to, in place of the scrolling body.
    void replaceBody(QWidget* content);

    // Puts one content in place of the header and the scrolling body, filling the sheet: for a sheet that hosts a
    // whole screen with its own bar and scrolling. Escape then closes the sheet.
    void setContent(QWidget* content);

    // The record was made for this sheet as it opened: when the sheet closes, in any way, with the record's content
    // as it was, the record is deleted, so that an opening left at once adds nothing. One that no synchronisation
    // has sent leaves the store at once; one that was sent meanwhile is deleted by deleteSent, which tells the
    // account too.
    void dropWhenUnchanged(std::shared_ptr<SyncedRecord> record, std::function<void()> deleteSent);

    // Closes the sheet; once the events of its closing are handled, the heap's free room, which a sheet and the
    // screens behind it leave as they go, is given back to the system.
    void done(int result) override;

protected:
    // Closes the sheet (as Escape would) when the record it shows leaves the store: deleted by another screen, with
    // its owner, or by a pull. The record is asked for at each removal, so a sheet that changes record follows.
    void closeWhenRemoved(ModelContext* context, std::function<const Record*()> shown);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void alignLabels();
    void pressDefault();

    std::function<QString()> m_title;
    QLabel* m_titleLabel;
    QWidget* m_buttons;
    QPushButton* m_cancel = nullptr;
    QWidget* m_scroll;
    QVBoxLayout* m_body;
    QList<QFormLayout*> m_sections;
    std::shared_ptr<SyncedRecord> m_made;
    std::optional<QString> m_madeState;
    std::function<void()> m_deleteSent;
};
