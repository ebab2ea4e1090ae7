/*
 * Shows the client side of a billing document and writes the user's picks straight into the shared
 * BillingDocument. The constructor builds the widgets once; refresh then brings them in line with
 * the document and can be called again at any time. Picks travel the other way through
 * chooseClient and chooseVehicle, which react to QComboBox::activated, a signal that Qt sends for
 * user choices and not for setCurrentIndex, so refreshing cannot write back. The buyer's block is
 * a column of labels that refreshParty rebuilds when its lines differ from those last shown.
 */
#include "DocumentClientCard.h"

#include "billing/DocumentClientChoices.h"
#include "billing/DocumentParties.h"
#include "billing/EditorCard.h"
#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Turns one line of the buyer's block into a label, the line's style deciding font and colour. The
// parent owns the label; refreshParty deletes it when the block is rebuilt.
QLabel* partyLabel(const DocumentParties::PartyLine& line, QWidget* parent)
{
    using Style = DocumentParties::PartyLine::Style;
    QLabel* label = nullptr;
    switch (line.style) {
    case Style::empty:
        label = KitLabel::make(line.text, Fonts::font(13), Theme::textMuted(), parent);
        break;
    case Style::title:
        label = KitLabel::make(line.text, Fonts::font(13, QFont::Bold), Qt::white, parent);
        break;
    case Style::name:
        label = KitLabel::make(line.text, Fonts::font(11), Qt::white, parent);
        break;
    case Style::detail:
        label = KitLabel::make(line.text, Fonts::font(11), Theme::textSecondary(), parent);
        break;
    }
    // Selectable text lets the user copy a name or an address from the block.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

DocumentClientCard::DocumentClientCard(
    std::shared_ptr<BillingDocument> document, ModelContext* context, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_context(context)
{
    const EditorCard::Parts parts = EditorCard::fill(this, QStringLiteral("Client"), QStringLiteral("person.fill"));
    QWidget* content = parts.content;
    QVBoxLayout* column = parts.column;

    m_clientPicker = new QComboBox(content);
    // A long name is elided rather than widen the card past the pane.
    m_clientPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this size policy the width hint comes from the character count given here, not from the
    // longest entry.
    m_clientPicker->setMinimumContentsLength(12);
    m_clientPicker->setObjectName(QStringLiteral("clientPicker"));
    AccessibleNames::give(m_clientPicker, QStringLiteral("Client"));
    if (m_context) {
        // A combo box does not take ownership of a model set on it, so the card is the parent of
        // the choices. Without a context m_choices stays null, the picker keeps its own empty
        // model, and selectClient returns at once.
        m_choices = new DocumentClientChoices(*m_context, this);
        m_clientPicker->setModel(m_choices);
        // The entries all have one height: the list measures one of them, not every client of the library.
        if (auto* list = qobject_cast<QListView*>(m_clientPicker->view()))
            list->setUniformItemSizes(true);
    }
    connect(m_clientPicker, &QComboBox::activated, this, &DocumentClientCard::chooseClient);
    column->addWidget(m_clientPicker);

    m_vehicleRow = new QWidget(content);
    auto* vehicleLayout = new QHBoxLayout(m_vehicleRow);
    vehicleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* vehicleTitle = KitLabel::make(QStringLiteral("Véhicule"), Fonts::font(12), Qt::white, m_vehicleRow);
    // The picker gives way to the title, whose word stays whole.
    vehicleTitle->setMinimumWidth(vehicleTitle->sizeHint().width());
    vehicleLayout->addWidget(vehicleTitle);
    m_vehiclePicker = new QComboBox(m_vehicleRow);
    m_vehiclePicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_vehiclePicker->setMinimumContentsLength(12);
    m_vehiclePicker->setObjectName(QStringLiteral("vehiclePicker"));
    AccessibleNames::give(m_vehiclePicker, vehicleTitle->text());
    connect(m_vehiclePicker, &QComboBox::activated, this, &DocumentClientCard::chooseVehicle);
    // The stretch factor gives the picker the width left over by the title.
    vehicleLayout->addWidget(m_vehiclePicker, 1);
    column->addWidget(m_vehicleRow);

    m_party = new QWidget(content);
    m_party->setObjectName(QStringLiteral("party"));
    m_partyLayout = new QVBoxLayout(m_party);
    m_partyLayout->setContentsMargins(0, 0, 0, 0);
    m_partyLayout->setSpacing(2);
    column->addWidget(m_party);

    m_vehicleLine = KitLabel::make(QString(), Fonts::font(11), Theme::textSecondary(), content);
    m_vehicleLine->setObjectName(QStringLiteral("vehicleLine"));
    // A long label (model, plate and VIN) goes on to a second line rather than end in "…".
    m_vehicleLine->setWordWrap(true);
    column->addWidget(m_vehicleLine);
    column->addStretch(1);
    // Places the picker on the document's client at once; the vehicle row, the buyer's block and
    // the vehicle line wait for the first refresh.
    selectClient();
}

// Moves the picker to the document's client. The cheap comparison with the entry already shown
// comes first, so that repeated refreshes skip the search through the list.
void DocumentClientCard::selectClient()
{
    if (!m_choices)
        return;
    const auto current = m_document->client();
    const int shown = m_clientPicker->currentIndex();
    // The entry shown follows its client as the list moves: it is looked for only when the client is another.
    if (shown >= 0 && m_choices->clientAt(shown) == current && (current || shown == 0))
        return;
    m_clientPicker->setCurrentIndex(m_choices->rowOf(current.get()));
}

// Stores the picked client. Row 0 stands for no client, so a null result is accepted there and
// clears the document's client.
void DocumentClientCard::chooseClient(int index)
{
    const std::shared_ptr<Client> chosen = m_choices ? m_choices->clientAt(index) : nullptr;
    // From row 1 on an entry must lead to a living client. One that is gone or deleted by the time
    // it is picked leaves the document as it was.
    if (index >= 1 && (!chosen || chosen->isDeleted()))
        return;
    m_document->setClient(chosen);
    // The label names a vehicle of the previous client, so it is cleared with the change.
    m_document->setVehicleLabel(QString());
}

// Stores the text of the entry as the label. Entry 0 is the "no vehicle" entry and is stored as an
// empty string, not as its own text, which refresh relies on when it tests for an empty label.
void DocumentClientCard::chooseVehicle(int index)
{
    m_document->setVehicleLabel(index <= 0 ? QString() : m_vehiclePicker->itemText(index));
}

// Reads everything again from the document, so the order of earlier calls does not matter. A
// locked draft keeps its pickers in view but disabled.
void DocumentClientCard::refresh(bool editable, bool locked)
{
    // A credit note shows no pickers, even as a draft.
    const bool pickers = editable && m_document->kind() != DocumentKind::credit;
    m_clientPicker->setVisible(pickers);
    m_clientPicker->setEnabled(!locked);
    if (pickers)
        selectClient();

    const auto client = m_document->client();
    const QStringList vehicles = client ? DocumentParties::vehicleEntries(*client) : QStringList();
    m_vehicleRow->setVisible(pickers && !vehicles.isEmpty());
    m_vehiclePicker->setEnabled(!locked);
    // The "no vehicle" entry comes first, so a vehicle's place in the picker is its place in
    // vehicles plus one.
    QStringList entries{DocumentParties::noVehicle};
    entries += vehicles;
    QStringList shown;
    for (int index = 0; index < m_vehiclePicker->count(); ++index)
        shown.append(m_vehiclePicker->itemText(index));
    // The entries are replaced only when they differ, which leaves the picker's list untouched by
    // refreshes that concern something else.
    if (shown != entries) {
        m_vehiclePicker->clear();
        m_vehiclePicker->addItems(entries);
    }
    // A label that matches none of the vehicles stays stored and chooses nothing.
    const QString label = m_document->vehicleLabel();
    const qsizetype found = vehicles.indexOf(label);
    // Set after the entries, because clearing and filling a combo box moves its current index. An
    // empty label gives 0; a label found at position 1 of vehicles gives 2; one that is not found
    // gives -1, which shows no entry.
    m_vehiclePicker->setCurrentIndex(label.isEmpty() ? 0 : (found >= 0 ? int(found) + 1 : -1));

    refreshParty();
    m_vehicleLine->setText(QStringLiteral("Véhicule : ") + label);
    // The line replaces the picker once the document is numbered, and stays hidden when there is
    // no label to show after the prefix.
    m_vehicleLine->setVisible(!editable && !label.isEmpty());
}

// Rebuilds the buyer's block from the lines computed for the document. m_shownParty remembers what
// the labels were built from, so an unchanged block keeps its widgets and any text selected in
// them.
void DocumentClientCard::refreshParty()
{
    const QList<DocumentParties::PartyLine> lines
        = DocumentParties::partyLines(m_document->buyerInfo(), DocumentParties::noClient);
    if (lines == m_shownParty)
        return;
    m_shownParty = lines;
    // takeAt hands over the layout item but leaves its widget with m_party, so both have to be
    // deleted. The loop ends when the layout is empty and takeAt returns null.
    while (QLayoutItem* item = m_partyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DocumentParties::PartyLine& line : lines)
        m_partyLayout->addWidget(partyLabel(line, m_party));
}

// Reads the labels back in layout order, so the result reflects the widgets and not m_shownParty.
QStringList DocumentClientCard::partyTexts() const
{
    QStringList texts;
    for (int index = 0; index < m_partyLayout->count(); ++index) {
        if (auto* label = qobject_cast<QLabel*>(m_partyLayout->itemAt(index)->widget()))
            texts.append(label->text());
    }
    return texts;
}
