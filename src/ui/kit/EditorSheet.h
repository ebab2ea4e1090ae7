#pragma once

#include "kit/Binding.h"
#include "kit/Sheet.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BoundField;
class IntField;
class Record;

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The frame of the record editors: a sheet of 560 × 680 headed by the kind of record and the record's name, whose
// only button "Terminé" (Return) closes it. There is no cancel: each field writes its property of the record as it
// is typed, exactly as typed, and closing the sheet in any way keeps every change. The editor never inserts, saves
// or deletes the record: whoever opens it owns that.
//
// The fields and the header follow the record when it changes elsewhere (a pull, another screen); the field being
// typed in keeps what the user has in it until it loses the focus (BoundField). When the record is deleted elsewhere
// the sheet closes.
class EditorSheet : public Sheet {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{560, 680};

    EditorSheet(std::shared_ptr<Record> record, const QString& subtitle, std::function<QString()> title,
        QWidget* parent = nullptr);

    QPushButton* doneButton() const { return m_done; }

protected:
    // A one-line text field titled with its hint.
    QLineEdit* addTextField(
        QFormLayout* section, const QString& title, const QString& objectName, Binding<QString> value);
    // A multi-line text without title.
    QPlainTextEdit* addNotes(
        QFormLayout* section, const QString& objectName, int minimumHeight, Binding<QString> value);
    // A whole number that may be left blank, grouped as the locale groups thousands or as plain digits.
    IntField* addIntField(QFormLayout* section, const QString& title, const QString& objectName, bool grouping,
        Binding<std::optional<qint64>> value);
    // One entry per option; a stored text that is not an option shows no entry and stays until the user picks.
    QComboBox* addPicker(QFormLayout* section, const QString& title, const QString& objectName,
        const QStringList& options, Binding<QString> value);

private:
    // Puts every field and the header in step with the record.
    void follow();
    void follow(BoundField* field);

    std::shared_ptr<Record> m_record;
    QPushButton* m_done;
    QList<std::function<void()>> m_followers;
};
