/*
 * Builds the rows of a record's form: a binding writes each input to the record, and a follower
 * registered beside it reads the record back. A change signalled by the model context runs the
 * followers in the order the inputs were added, then refreshes the title. Edits in a bound text
 * also refresh the title directly, through the edited signal. The followers hold plain pointers to
 * their inputs, so an input must not be deleted while the sheet still follows the record.
 */
#include "EditorSheet.h"

#include "kit/AccessibleNames.h"
#include "kit/BoundField.h"
#include "kit/FieldNote.h"
#include "kit/IntField.h"

#include "model/ModelContext.h"
#include "model/Record.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

EditorSheet::EditorSheet(
    std::shared_ptr<Record> record, const QString& subtitle, std::function<QString()> title, QWidget* parent)
    : Sheet(sheetSize, {subtitle, QString(), std::move(title)}, parent), m_record(std::move(record))
{
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // Without a context no signal reaches the followers. With one, the signal names the record
    // that changed, and the others are passed over.
    if (ModelContext* context = m_record->modelContext()) {
        connect(context, &ModelContext::recordChanged, this, [this](Record* changed) {
            if (changed == m_record.get())
                follow();
        });
    }
    // A record deleted elsewhere (by another screen, with its owner, by a pull) must not stay open in an editor.
    closeWhenRemoved(m_record->modelContext(), [this] { return m_record.get(); });
}

void EditorSheet::follow()
{
    for (const auto& follower : std::as_const(m_followers))
        follower();
    refreshTitle();
}

QLineEdit* EditorSheet::addTextField(
    QFormLayout* section, const QString& title, const QString& objectName, Binding<QString> value)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(title);
    BoundField* bound = BoundField::text(field, std::move(value));
    follow(bound);
    section->addRow(title, field);
    section->addRow(new FieldNote(bound));
    return field;
}

QPlainTextEdit* EditorSheet::addNotes(
    QFormLayout* section, const QString& objectName, int minimumHeight, Binding<QString> value)
{
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(objectName);
    notes->setMinimumHeight(minimumHeight);
    BoundField* bound = BoundField::text(notes, std::move(value));
    follow(bound);
    section->addRow(notes);
    section->addRow(new FieldNote(bound));
    return notes;
}

void EditorSheet::follow(BoundField* field)
{
    connect(field, &BoundField::edited, this, &EditorSheet::refreshTitle);
    m_followers.append([field] { field->follow(); });
}

// The binding is moved into the field, so the follower has none of its own and asks the field to
// read its value again.
IntField* EditorSheet::addIntField(QFormLayout* section, const QString& title, const QString& objectName, bool grouping,
    Binding<std::optional<qint64>> value)
{
    auto* field = new IntField(title, std::move(value), grouping);
    field->setObjectName(objectName);
    m_followers.append([field] { field->boundValueChanged(); });
    section->addRow(title, field);
    AccessibleNames::give(field, title);
    return field;
}

QComboBox* EditorSheet::addPicker(QFormLayout* section, const QString& title, const QString& objectName,
    const QStringList& options, Binding<QString> value)
{
    auto* picker = new QComboBox;
    picker->setObjectName(objectName);
    picker->addItems(options);
    // indexOf() gives -1 for a text that is not an option, which leaves the picker without an
    // entry: with options A and B, a stored C shows blank.
    picker->setCurrentIndex(int(options.indexOf(value.get())));
    // activated comes from the user's choice and not from setCurrentIndex(), so following the
    // record never writes back to it.
    connect(picker, &QComboBox::activated, this, [options, set = value.set](int index) {
        if (index >= 0 && index < options.size())
            set(options.at(index));
    });
    m_followers.append([picker, options, get = value.get] { picker->setCurrentIndex(int(options.indexOf(get()))); });
    section->addRow(title, picker);
    return picker;
}
