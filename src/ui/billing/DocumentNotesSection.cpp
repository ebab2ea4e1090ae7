/*
 * Builds the two note cards once, in the constructor, each around a borderless text editor tied to
 * the document by a BoundField; afterwards refresh() only switches what is shown. The fields'
 * getters and setters work on the shared document, and refresh() has them catch up through
 * follow(). The printed remarks also have a label that takes the editor's place when the document
 * is not editable. The constructor hides neither of the two, so refresh() has to run before the
 * section comes on screen, or both would show.
 */
#include "DocumentNotesSection.h"

#include "billing/EditorCard.h"
#include "kit/AccessibleNames.h"
#include "kit/AdaptiveGrid.h"
#include "kit/BoundField.h"
#include "kit/CardModifier.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The height stays between 60 and 120 pixels: a long note scrolls inside its card instead of
// stretching the page. Lines wrap at the editor's width, so no horizontal bar is needed.
QPlainTextEdit* noteEditor(const QString& name, QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(name);
    editor->setMinimumHeight(60);
    editor->setMaximumHeight(120);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setStyleSheet(QStringLiteral("background: transparent;"));
    editor->setFont(Fonts::font(12));
    return editor;
}

} // namespace

DocumentNotesSection::DocumentNotesSection(std::shared_ptr<BillingDocument> document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Side by side while each card has the room for its title, otherwise one under the other.
    auto* cards = new AdaptiveGrid(300, 12, this);
    row->addWidget(cards);

    const EditorCard::Parts remarks
        = EditorCard::make(QStringLiteral("Remarques imprimées"), QStringLiteral("text.alignleft"), 8);
    m_notes = noteEditor(QStringLiteral("notes"), remarks.content);
    // The binding lambdas capture this plain pointer; it is valid for as long as m_document holds
    // the document.
    BillingDocument* record = m_document.get();
    m_notesField = BoundField::text(
        m_notes, {[record] { return record->notes(); }, [record](const QString& text) { record->setNotes(text); }});
    remarks.column->addWidget(m_notes);
    remarks.column->addWidget(new FieldNote(m_notesField, remarks.content));
    AccessibleNames::give(m_notes, QStringLiteral("Remarques imprimées"));
    m_notesText = KitLabel::make(QString(), Fonts::font(12), Qt::white, remarks.content);
    m_notesText->setObjectName(QStringLiteral("notesText"));
    m_notesText->setWordWrap(true);
    m_notesText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    remarks.column->addWidget(m_notesText);
    remarks.column->addStretch(1);
    cards->addItem(remarks.card);

    const EditorCard::Parts internal
        = EditorCard::make(QStringLiteral("Note interne (non imprimée)"), QStringLiteral("lock.fill"), 8);
    m_internal = noteEditor(QStringLiteral("internalNote"), internal.content);
    m_internalField = BoundField::text(m_internal,
        {[record] { return record->internalNote(); },
            [record](const QString& text) { record->setInternalNote(text); }});
    internal.column->addWidget(m_internal);
    internal.column->addWidget(new FieldNote(m_internalField, internal.content));
    AccessibleNames::give(m_internal, QStringLiteral("Note interne (non imprimée)"));
    cards->addItem(internal.card);
}

// The locked flag only makes the printed remarks read-only. The internal note depends on neither
// flag, and its field follows the document on each call.
void DocumentNotesSection::refresh(bool editable, bool locked)
{
    m_notes->setVisible(editable);
    m_notes->setReadOnly(locked);
    m_notesText->setVisible(!editable);
    if (editable) {
        m_notesField->follow();
    } else {
        // The hidden editor is not followed here; the label takes its text straight from the
        // document. Empty remarks give a muted dash, so the card does not look unfilled, and other
        // text is white.
        const bool empty = m_document->notes().isEmpty();
        m_notesText->setText(empty ? QStringLiteral("—") : m_document->notes());
        KitLabel::setColor(m_notesText, empty ? Theme::textMuted() : QColor(Qt::white));
    }
    m_internalField->follow();
}
