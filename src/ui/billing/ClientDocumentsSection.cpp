/*
 * Builds a client's list of documents and the buttons that draft new ones. One refresh reads the
 * client's documents, drops the deleted ones, orders them and compares the result with the rows on
 * screen: an unchanged list is refreshed in place, any other is built anew. It runs at
 * construction and after changes the context reports. Row clicks and new drafts both end in the
 * same opening step, which keeps at most one sheet.
 */
#include "ClientDocumentsSection.h"

#include "billing/BillingList.h"
#include "billing/BillingService.h"
#include "billing/DocumentRow.h"
#include "billing/DocumentSheet.h"
#include "kit/CardModifier.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ClientDocumentsSection::ClientDocumentsSection(const AppServices& environment, const ScreenWiring& wiring,
    ModelContext* context, std::shared_ptr<Client> client, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_client(std::move(client))
{
    setObjectName(QStringLiteral("clientDocuments"));
    // Rows dereference this pointer, so it must be set before the first refresh at the end of the
    // constructor. The fallback is a member, which ties its lifetime to this section.
    if (!m_environment.clock)
        m_environment.clock = &m_systemClock;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The title keeps its whole words: on a narrow page the buttons go under it.
    auto* header = new FlowLayout(nullptr, 8, 8);
    header->addWidget(new SectionTitle(QStringLiteral("Devis et factures"), QStringLiteral("doc.text.fill"), this));
    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto addButton = [this, buttons, buttonRow](
                         const QString& text, const QString& symbol, const QString& name, DocumentKind kind) {
        auto* button = new QPushButton(text, buttons);
        button->setObjectName(name);
        GhostButtonStyle::apply(button, symbol);
        // The kind is captured by value, because the helper's parameters are gone by the time a
        // click arrives.
        connect(button, &QPushButton::clicked, this, [this, kind] { newDocument(kind); });
        buttonRow->addWidget(button);
    };
    addButton(
        QStringLiteral("Nouveau devis"), QStringLiteral("doc.text"), QStringLiteral("newQuote"), DocumentKind::quote);
    addButton(QStringLiteral("Nouvelle facture"), QStringLiteral("doc.text.fill"), QStringLiteral("newInvoice"),
        DocumentKind::invoice);
    header->addWidget(buttons, Qt::AlignRight);
    column->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    column->addLayout(m_rowsLayout);

    QLabel* empty = KitLabel::make(QStringLiteral("Aucun document pour ce client. Rien n’est facturé automatiquement."),
        Fonts::font(13), Theme::textMuted(), nullptr);
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_empty = card(empty, 16);
    m_empty->setObjectName(QStringLiteral("noDocuments"));
    column->addWidget(m_empty);

    // The signal carries only a record type, not which record changed, so another client's change
    // also lands here. The comparison in refreshRows keeps such calls from rebuilding the rows.
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type == RecordType::billingDocument || type == RecordType::client)
            refreshRows();
    });
    refreshRows();
}

ClientDocumentsSection::~ClientDocumentsSection()
{
    // As a child, the sheet would otherwise be deleted by the QWidget destructor, after the
    // members, including the fallback clock its environment may point to. Deleting null is
    // harmless when no sheet is open.
    delete m_sheet;
}

QList<DocumentRow*> ClientDocumentsSection::rows() const
{
    return m_rows;
}

void ClientDocumentsSection::refreshRows()
{
    QList<std::shared_ptr<BillingDocument>> documents;
    for (const auto& document : m_client->documents()) {
        if (!document->isDeleted())
            documents.append(document);
    }
    documents = BillingList::ordered(std::move(documents));

    // The four-iterator form also compares lengths, so an added or removed document counts as a
    // change, as does a new order. With no documents and no rows the lists are equal, and the
    // empty notice keeps the visibility it had.
    const bool same = std::equal(documents.begin(), documents.end(), m_rows.begin(), m_rows.end(),
        [](const auto& document, const DocumentRow* row) { return row->document() == document; });
    if (same) {
        for (DocumentRow* row : std::as_const(m_rows))
            row->refresh();
        return;
    }
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const auto& document : std::as_const(documents)) {
        auto* row = new DocumentRow(document, *m_environment.clock, this);
        row->setObjectName(QStringLiteral("documentRow"));
        // The connection takes no share in the document's ownership; if the document is gone, lock
        // gives null and the click does nothing.
        const std::weak_ptr<BillingDocument> weak = document;
        connect(row, &QAbstractButton::clicked, this, [this, weak] {
            if (const auto clicked = weak.lock())
                open(clicked);
        });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    m_empty->setVisible(m_rows.isEmpty());
}

void ClientDocumentsSection::newDocument(DocumentKind kind)
{
    open(BillingService::newDraft(kind, m_client, *m_context));
}

void ClientDocumentsSection::open(const std::shared_ptr<BillingDocument>& document)
{
    // Checked before the current sheet is deleted, so a null or deleted document leaves an open
    // sheet in place.
    if (!document || document->isDeleted())
        return;
    delete m_sheet;
    m_sheet = new DocumentSheet(document, m_environment, m_wiring, this);
    // Closing the sheet deletes it, and the QPointer then reads null, so neither sheet() nor the
    // next delete meets a dangling pointer.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}
