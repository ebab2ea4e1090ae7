#pragma once

#include "billing/DocumentSheet.h"
#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "model/DocumentKind.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BillingDocument;
class Client;
class DocumentRow;
class ModelContext;

class QPushButton;
class QVBoxLayout;

// The "Devis et factures" block of a client's record: the client's quotes, invoices and credit notes, latest
// first, each opening in a document sheet when clicked, and the two buttons that draft a new quote or invoice for
// the client and open it. The rows follow the store as it changes.
class ClientDocumentsSection : public QWidget {
    Q_OBJECT

public:
    // The context must outlive the section.
    ClientDocumentsSection(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        std::shared_ptr<Client> client, QWidget* parent = nullptr);
    ~ClientDocumentsSection() override;

    // The rows, in their order.
    QList<DocumentRow*> rows() const;
    // The sheet open on a document, if any.
    DocumentSheet* sheet() const { return m_sheet; }

    // Drafts a document of the kind for the client and opens it.
    void newDocument(DocumentKind kind);
    void open(const std::shared_ptr<BillingDocument>& document);

private:
    void refreshRows();

    AppServices m_environment;
    ScreenWiring m_wiring;
    SystemClock m_systemClock;
    ModelContext* m_context;
    std::shared_ptr<Client> m_client;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_empty;
    QList<DocumentRow*> m_rows;
    QPointer<DocumentSheet> m_sheet;
};
