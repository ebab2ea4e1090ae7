/*
 * Holds an entry, an amount in cents and a date, apart from the document until a button records it
 * through BillingService. load() copies the document's payment into the entry and keeps a snapshot
 * of both in m_loaded; refresh() goes through followPayment(), which compares with that snapshot
 * to tell an untouched entry from a changed one. The amount field reads and writes m_paymentCents
 * through its binding, so code that sets the cents itself has to call boundValueChanged()
 * afterwards. Before the first load() there is no snapshot, and refresh() updates the paid line
 * alone.
 */
#include "DocumentPaymentCard.h"

#include "billing/BillingService.h"
#include "billing/DocumentPayment.h"
#include "billing/EditorCard.h"
#include "kit/AccessibleNames.h"
#include "kit/DateField.h"
#include "kit/EuroField.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DocumentPaymentCard::DocumentPaymentCard(std::shared_ptr<BillingDocument> document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_paymentDate(QDateTime::currentDateTime())
{
    const DocumentKind kind = m_document->kind();
    const EditorCard::Parts parts
        = EditorCard::fill(this, DocumentPayment::title(kind), QStringLiteral("eurosign.circle.fill"));
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;

    // The amount, the date and the buttons stand on one line while the card is wide enough, and go on to a second
    // line rather than be cut or push the editor wider than its pane.
    auto* rowBox = new QWidget(content);
    auto* row = new FlowLayout(rowBox, 14, 8);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* received = KitLabel::make(QStringLiteral("Montant reçu"), Fonts::font(12), Theme::textSecondary(), content);
    // Keeps the flow layout from squeezing the label below the width of its text.
    received->setMinimumWidth(received->sizeHint().width());
    row->addWidget(received);
    m_amount = new EuroField(QStringLiteral("0"),
        euros({[this] { return m_paymentCents; }, [this](const qint64& cents) { m_paymentCents = cents; }}), content);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setFixedWidth(130);
    AccessibleNames::give(m_amount, received->text());
    row->addWidget(m_amount);
    auto* dateBox = new QWidget(rowBox);
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(6);
    dateRow->addWidget(KitLabel::make(QStringLiteral("le"), Fonts::font(12), Qt::white, content));
    m_date = new QDateEdit(content);
    m_date->setObjectName(QStringLiteral("paymentDate"));
    DateField::setUp(m_date);
    AccessibleNames::give(m_date, QStringLiteral("Date du paiement"));
    // The picker gives only a day, so the time of day already held is kept: with 3 May 14:30 in
    // the entry, picking 1 May gives 1 May 14:30.
    connect(m_date, &QDateEdit::dateChanged, this,
        [this](const QDate& date) { m_paymentDate = QDateTime(date, m_paymentDate.time()); });
    dateRow->addWidget(m_date);
    row->addWidget(dateBox);
    m_record = new QPushButton(QStringLiteral("Enregistrer"), content);
    m_record->setObjectName(QStringLiteral("recordPayment"));
    GhostButtonStyle::apply(m_record);
    connect(m_record, &QPushButton::clicked, this, &DocumentPaymentCard::record);
    row->addWidget(m_record);
    m_full = new QPushButton(DocumentPayment::fullButton(kind), content);
    m_full->setObjectName(QStringLiteral("fullPayment"));
    PrimaryButtonStyle::apply(m_full);
    // The cents are set before record(), which reads them from the member and not from the field.
    // The date recorded is the one standing in the entry.
    connect(m_full, &QPushButton::clicked, this, [this] {
        m_paymentCents = DocumentPayment::fullAmountCents(*m_document);
        m_amount->boundValueChanged();
        record();
    });
    row->addWidget(m_full);
    // Level with the field beside it.
    received->setMinimumHeight(m_amount->sizeHint().height());
    column->addWidget(rowBox);

    m_paid = KitLabel::make(QString(), Fonts::font(11), Theme::success(), content);
    m_paid->setObjectName(QStringLiteral("paidLine"));
    column->addWidget(m_paid);
    refresh();
}

void DocumentPaymentCard::load(const QDateTime& now)
{
    m_paymentCents = m_document->paidCents();
    // Set before the date widget below: its change handler combines the new day with the time held
    // here, which must already be the loaded one.
    m_paymentDate = m_document->paidDate().value_or(now);
    m_loaded = {m_document->paidCents(), m_document->paidDate(), m_paymentCents, m_paymentDate};
    m_amount->boundValueChanged();
    m_date->setDate(m_paymentDate.date());
}

void DocumentPaymentCard::followPayment()
{
    // A payment recorded elsewhere (a pull, another editor) replaces an entry that the user has left as it was
    // loaded; what the user has typed stays until it is recorded.
    if (!m_loaded || m_amount->isEditing() || m_date->hasFocus())
        return;
    // With 0 loaded and 5000 cents then recorded elsewhere, an entry still at 0 is reloaded and
    // shows 5000. Had the user entered 2000, the entry would differ from the snapshot and stay.
    const Loaded& loaded = *m_loaded;
    if (m_paymentCents != loaded.entryCents || m_paymentDate != loaded.entryDate)
        return;
    // The entry's own date serves as the fallback: if the payment was removed elsewhere, the
    // amount is reloaded and the date stays as it was.
    if (m_document->paidCents() != loaded.paidCents || m_document->paidDate() != loaded.paidDate)
        load(m_paymentDate);
}

// The snapshot is taken again after the service has run, with the paid values read back from the
// document. The recorded entry then counts as untouched, and a later change made elsewhere is
// followed again.
void DocumentPaymentCard::record()
{
    BillingService::recordPayment(*m_document, m_paymentCents, m_paymentDate);
    m_loaded = {m_document->paidCents(), m_document->paidDate(), m_paymentCents, m_paymentDate};
}

void DocumentPaymentCard::refresh()
{
    followPayment();
    // Without a paid line the label is hidden, not just emptied, so the column keeps no gap for
    // it.
    const std::optional<QString> paid = DocumentPayment::paidLine(*m_document);
    m_paid->setText(paid.value_or(QString()));
    m_paid->setVisible(paid.has_value());
}
