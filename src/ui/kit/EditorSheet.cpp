#include "EditorSheet.h"

#include "kit/IntField.h"

#include "model/ModelContext.h"
#include "model/Record.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

EditorSheet::EditorSheet(
    std::shared_ptr<Record> record, const QString& subtitle, std::function<QString()> title, QWidget* parent)
    : Sheet(sheetSize, {subtitle, QString(), std::move(title)}, parent), m_record(std::move(record))
{
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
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
    m_following = true;
    for (const auto& follower : std::as_const(m_followers))
        follower();
    m_following = false;
    refreshTitle();
}

QLineEdit* EditorSheet::addTextField(
    QFormLayout* section, const QString& title, const QString& objectName, Binding<QString> value)
{
    auto* field = new QLineEdit(value.get());
    field->setObjectName(objectName);
    field->setPlaceholderText(title);
    connect(field, &QLineEdit::textEdited, this, [this, set = value.set](const QString& text) {
        set(text);
        refreshTitle();
    });
    m_followers.append([field, get = value.get] {
        const QString stored = get();
        if (field->text() == stored)
            return;
        const int cursor = field->cursorPosition();
        field->setText(stored);
        field->setCursorPosition(std::min(cursor, int(stored.size())));
    });
    section->addRow(title, field);
    return field;
}

QPlainTextEdit* EditorSheet::addNotes(
    QFormLayout* section, const QString& objectName, int minimumHeight, Binding<QString> value)
{
    auto* notes = new QPlainTextEdit(value.get());
    notes->setObjectName(objectName);
    notes->setMinimumHeight(minimumHeight);
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes, set = value.set] {
        if (!m_following)
            set(notes->toPlainText());
    });
    m_followers.append([notes, get = value.get] {
        const QString stored = get();
        if (notes->toPlainText() == stored)
            return;
        const int cursor = notes->textCursor().position();
        notes->setPlainText(stored);
        QTextCursor kept = notes->textCursor();
        kept.setPosition(std::min(cursor, int(notes->document()->characterCount()) - 1));
        notes->setTextCursor(kept);
    });
    section->addRow(notes);
    return notes;
}

IntField* EditorSheet::addIntField(QFormLayout* section, const QString& title, const QString& objectName, bool grouping,
    Binding<std::optional<qint64>> value)
{
    auto* field = new IntField(title, std::move(value), grouping);
    field->setObjectName(objectName);
    m_followers.append([field] { field->boundValueChanged(); });
    section->addRow(title, field);
    return field;
}

QComboBox* EditorSheet::addPicker(QFormLayout* section, const QString& title, const QString& objectName,
    const QStringList& options, Binding<QString> value)
{
    auto* picker = new QComboBox;
    picker->setObjectName(objectName);
    picker->addItems(options);
    picker->setCurrentIndex(int(options.indexOf(value.get())));
    connect(picker, &QComboBox::activated, this, [options, set = value.set](int index) {
        if (index >= 0 && index < options.size())
            set(options.at(index));
    });
    m_followers.append([picker, options, get = value.get] { picker->setCurrentIndex(int(options.indexOf(get()))); });
    section->addRow(title, picker);
    return picker;
}
