#pragma once

#include <QWidget>

#include <memory>

class BillingDocument;
class BoundField;
class QLabel;
class QPlainTextEdit;

// The printed remarks (editable while the document is a draft, plain text once numbered) and the internal note
// (always editable), side by side. Each keystroke is written into the document; a refresh never rewrites the note
// being typed in, which shows the document's note once the user leaves it.
class DocumentNotesSection : public QWidget {
    Q_OBJECT

public:
    explicit DocumentNotesSection(std::shared_ptr<BillingDocument> document, QWidget* parent = nullptr);

    void refresh(bool editable, bool locked);

    QPlainTextEdit* notes() const { return m_notes; }
    QLabel* notesText() const { return m_notesText; }
    QPlainTextEdit* internalNote() const { return m_internal; }

private:
    std::shared_ptr<BillingDocument> m_document;
    QPlainTextEdit* m_notes;
    QLabel* m_notesText;
    QPlainTextEdit* m_internal;
    BoundField* m_notesField;
    BoundField* m_internalField;
};
