#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "kit/Sheet.h"

#include <QPointer>

#include <memory>

class BillingDocument;

// A billing document's editor in a sheet of its own, for the screens outside the billing list (a client's
// documents, a job's new draft). "Fermer" or Escape closes it; the document stays in the store. When the editor
// makes another document (the invoice of a quote, the credit note of an invoice) the sheet shows that one in a
// fresh editor; when the editor deletes the draft, or the document leaves the store otherwise, the sheet closes.
class DocumentSheet : public Sheet {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{1040, 780};

    // The editor comes from wiring.actions.documentEditor; without it the sheet holds only its bar.
    DocumentSheet(std::shared_ptr<BillingDocument> document, const AppServices& environment, const ScreenWiring& wiring,
        QWidget* parent = nullptr);

    const std::shared_ptr<BillingDocument>& document() const { return m_document; }
    // Shows another document in a new editor, the sheet staying open.
    void setDocument(std::shared_ptr<BillingDocument> document);

    QPushButton* closeButton() const { return m_close; }
    // The editor of the shown document; none while no editor is assembled.
    QWidget* editor() const { return m_editor; }

private:
    // Shows the document in a new editor; the keyboard, when it was in the old one, goes to the new one's first
    // field.
    void rebuildEditor();
    void makeEditor();
    // The window is named after its document, numbered once validated.
    void nameWindow();

    std::shared_ptr<BillingDocument> m_document;
    AppServices m_environment;
    ScreenWiring m_wiring;
    QPushButton* m_close;
    QWidget* m_editorPlace;
    QPointer<QWidget> m_editor;
};
