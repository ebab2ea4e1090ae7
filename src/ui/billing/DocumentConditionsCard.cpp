/*
 * Edits or displays the conditions of a billing document through two alternative panels built once
 * in the constructor. Controls of the draft form write directly into the shared document, while
 * refresh carries values from the document to the widgets and picks the panel to show. The service
 * date needs care in both directions: its field signals programmed changes as well as the user's,
 * so m_showing marks the time during which a date is merely being displayed. The billing settings
 * are not opened here; the link emits settingsRequested for the owner to handle.
 */
#include "DocumentConditionsCard.h"

#include "billing/BillingOptions.h"
#include "billing/DayStepper.h"
#include "billing/EditorCard.h"
#include "kit/BoundField.h"
#include "kit/DateField.h"
#include "kit/Fonts.h"
#include "kit/InfoRow.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"
#include "platform/Format.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

DocumentConditionsCard::DocumentConditionsCard(
    std::shared_ptr<BillingDocument> document, const QDate& today, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_today(today)
{
    const EditorCard::Parts parts
        = EditorCard::fill(this, QStringLiteral("Conditions"), QStringLiteral("slider.horizontal.3"));
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;

    m_form = new QWidget(content);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    m_vatMode = new QComboBox(m_form);
    m_vatMode->setObjectName(QStringLiteral("vatMode"));
    // A long regime is elided rather than widen the card past the pane.
    m_vatMode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_vatMode->setMinimumContentsLength(12);
    // The label is what the user reads and the raw value travels as item data. The document stores
    // the raw value, so the wording of a label can change without touching stored documents.
    for (const BillingOptions::VatModeOption& option : BillingOptions::vatModes())
        m_vatMode->addItem(option.label, option.raw);
    connect(m_vatMode, &QComboBox::activated, this,
        [this](int index) { m_document->setVatModeRaw(m_vatMode->itemData(index).toString()); });
    fields->addRow(QStringLiteral("TVA"), m_vatMode);
    form->addLayout(fields);

    // The two callbacks below hold a plain pointer. It stays valid because m_document shares
    // ownership of the record and is not reassigned by the card.
    BillingDocument* record = m_document.get();
    m_terms = new DayStepper(QStringLiteral("Échéance : "),
        {[record] { return record->paymentTermsDays(); },
            [record](const qint64& days) { record->setPaymentTermsDays(days); }},
        {0, 90, 5}, m_form);
    m_terms->setObjectName(QStringLiteral("paymentTerms"));
    form->addWidget(m_terms);

    auto* dates = new QFormLayout;
    dates->setContentsMargins(0, 0, 0, 0);
    m_serviceDate = new QDateEdit(today, m_form);
    m_serviceDate->setObjectName(QStringLiteral("serviceDate"));
    DateField::setUp(m_serviceDate);
    // QDateEdit emits dateChanged for setDate too, not just for the user's edits. Without the
    // flag, showing today for a document that has no service date would store today in it.
    connect(m_serviceDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // Showing a date is not choosing one.
        if (!m_showing)
            m_document->setServiceDate(date.startOfDay());
    });
    // The first callback tells whether the field already shows the document's date, the second
    // puts that date into the field. Both go through shownServiceDate, so they agree on what a
    // missing date looks like.
    m_serviceDateField = BoundField::control(
        m_serviceDate, [this] { return m_serviceDate->date() == shownServiceDate(); },
        [this] {
            // The signal is delivered during setDate, so raising the flag around that one call is
            // enough, and it must be lowered again or later edits by the user would be dropped.
            m_showing = true;
            m_serviceDate->setDate(shownServiceDate());
            m_showing = false;
        });
    dates->addRow(QStringLiteral("Date de prestation"), m_serviceDate);
    form->addLayout(dates);

    m_settingsLink = new QPushButton(QStringLiteral("Réglages de facturation…"), m_form);
    m_settingsLink->setObjectName(QStringLiteral("settingsLink"));
    m_settingsLink->setFlat(true);
    m_settingsLink->setCursor(Qt::PointingHandCursor);
    m_settingsLink->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; "
                                                 "text-align: left; color: %1; }")
                                      .arg(Theme::accent().name()));
    connect(m_settingsLink, &QPushButton::clicked, this, &DocumentConditionsCard::settingsRequested);
    form->addWidget(m_settingsLink, 0, Qt::AlignLeft);
    column->addWidget(m_form);

    m_readOnly = new QWidget(content);
    auto* rows = new QVBoxLayout(m_readOnly);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    m_regime = new InfoRow(QStringLiteral("Régime de TVA"), QString(), m_readOnly);
    m_regime->setObjectName(QStringLiteral("regime"));
    m_serviceRow = new InfoRow(QStringLiteral("Date de prestation"), QString(), m_readOnly);
    m_serviceRow->setObjectName(QStringLiteral("serviceDateRow"));
    m_reference = new InfoRow(QStringLiteral("Communication structurée"), QString(), m_readOnly);
    m_reference->setObjectName(QStringLiteral("reference"));
    rows->addWidget(m_regime);
    rows->addWidget(m_serviceRow);
    rows->addWidget(m_reference);
    column->addWidget(m_readOnly);
    column->addStretch(1);
}

// Only the calendar day of the stored moment is used. A document without a service date, refreshed
// with 3 March as today, shows 3 March and 4 March on the next day's refresh, while its stored
// value stays empty.
QDate DocumentConditionsCard::shownServiceDate() const
{
    const auto& service = m_document->serviceDate();
    return service ? service->date() : m_today;
}

// Shows one of the two panels and fills that one. The caller passes today each time, so an editor
// left open past midnight follows the new day at its next refresh.
void DocumentConditionsCard::refresh(bool editable, bool locked, const QDate& today)
{
    m_form->setVisible(editable);
    m_readOnly->setVisible(!editable);
    m_form->setEnabled(!locked);
    // Must come before the date field follows the document, since shownServiceDate falls back on
    // m_today.
    m_today = today;
    if (editable) {
        // A raw value with no matching option selects nothing and remains in the document as it
        // is. Setting the index does not emit activated, so nothing is written back.
        m_vatMode->setCurrentIndex(BillingOptions::vatModeIndex(m_document->vatModeRaw()).value_or(-1));
        // A payment term is offered for invoices alone; a draft of another kind hides the stepper.
        m_terms->setVisible(m_document->kind() == DocumentKind::invoice);
        m_terms->refresh();
        m_serviceDateField->follow();
        // The rows of the numbered document are hidden at this point and are filled when refresh
        // is called with editable false.
        return;
    }
    m_regime->setValue(BillingOptions::vatModeLabel(m_document->vatMode()));
    const auto& service = m_document->serviceDate();
    // A numbered document without a service date hides the row, whereas the draft form would show
    // today in its place.
    m_serviceRow->setVisible(service.has_value());
    m_serviceRow->setValue(service ? Format::date(*service, false) : QString());
    // The structured reference is optional as well: without one its row is hidden and its text
    // emptied.
    const auto& reference = m_document->structuredReference();
    m_reference->setVisible(reference.has_value());
    m_reference->setValue(reference.value_or(QString()));
}
