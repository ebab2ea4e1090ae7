#pragma once

#include <QDialog>

#include <functional>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of the record editors: a fixed 560 × 680 sheet on the mood's page tone, with a header (the kind of
// record as a section title, the record's name in capitals and the one button "Terminé", which Return presses)
// above a scrolling form. There is no cancel: the form writes to the record as the user types, and closing the
// sheet in any way keeps every change.
class EditorSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{560, 680};

    // title gives the record's name; it is read again after every edit made in the form.
    EditorSheet(std::function<QString()> title, const QString& subtitle, QWidget* parent = nullptr);

    // The name as the header shows it.
    QString headerTitle() const;
    QPushButton* doneButton() const { return m_done; }

    // A titled group of the form; its rows are added by the caller.
    QFormLayout* addSection(const QString& title);
    // Reads the record's name again.
    void refreshTitle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QString()> m_title;
    QLabel* m_titleLabel;
    QPushButton* m_done;
    QVBoxLayout* m_form;
};
