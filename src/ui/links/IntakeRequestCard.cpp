/*
 * Lays out one received intake form as a card, once, in the constructor. The main column takes in
 * turn the header, the appointment box, the detail columns and the notes box; an appointment or
 * notes that the form lacks leave no box behind. The receipt, appointment and detail texts come
 * ready from IntakeCard, and the helpers here only choose fonts, colours and wrapping. Afterwards
 * the code here touches only the two buttons, through setBusy(), and their presses go straight to
 * the callbacks handed in.
 */
#include "IntakeRequestCard.h"

#include "kit/Avatar.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RoundedFill.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "account/IntakeCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The column of a filled box, padded 10.
QVBoxLayout* paddedColumn(QWidget* box, int gap)
{
    // The layout is installed on the box, which then owns it. The padding comes off both sides: a
    // box 300 wide leaves 280 for its labels.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(gap);
    return column;
}

// The parent may be null when a layout or symbolLine() adopts the label afterwards. Without word
// wrap a long text would widen the card instead of making it taller.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = KitLabel::make(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A row of a symbol and a text.
QWidget* symbolLine(const QString& systemImage, std::function<QColor()> colour, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top so that the symbol stays beside the first line when the text wraps.
    layout->addWidget(new SymbolView(systemImage, std::move(colour), 12, row), 0, Qt::AlignTop);
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

// Makes one label per line, in the order of the list, and lets the line's look pick the font and
// colour. An empty list still gives a holder with only a stretch in it, which is why the caller
// tests the vehicle's lines first.
QWidget* column(const QList<IntakeCard::Line>& lines, const QString& name, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(name);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (const IntakeCard::Line& line : lines) {
        using Look = IntakeCard::Line::Look;
        switch (line.look) {
        case Look::plain:
            layout->addWidget(selectable(wrapped(line.text, Fonts::font(12), Qt::white, holder)));
            break;
        case Look::secondary:
            layout->addWidget(selectable(wrapped(line.text, Fonts::font(12), Theme::textSecondary(), holder)));
            break;
        case Look::vehicle:
            // The label is made without a parent because symbolLine() moves it into its own row.
            layout->addWidget(symbolLine(
                QStringLiteral("car.fill"), [] { return QColor(Qt::white); },
                selectable(wrapped(line.text, Fonts::font(12, QFont::Bold), Qt::white, nullptr)), holder));
            break;
        case Look::vin:
            layout->addWidget(selectable(wrapped(line.text, Fonts::monospaced(11), Theme::textSecondary(), holder)));
            break;
        }
    }
    // Takes the spare height, so that the shorter of two neighbouring columns keeps its lines at
    // the top.
    layout->addStretch(1);
    return holder;
}

} // namespace

// The card keeps its own copy of the request. Both callbacks are called without a test, so each
// must hold a function.
IntakeRequestCard::IntakeRequestCard(
    const ClientRequest& request, std::function<void()> onRefuse, std::function<void()> onAccept, QWidget* parent)
    : QWidget(parent), m_request(request)
{
    setObjectName(QStringLiteral("intakeRequestCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new Avatar(request.initials(), 34, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* name = KitLabel::make(request.name(), Fonts::font(15, QFont::Black, true), Qt::white, this);
    name->setObjectName(QStringLiteral("intakeRequestName"));
    titles->addWidget(name);
    const QString receipt = IntakeCard::receiptLine(request);
    if (!receipt.isEmpty()) {
        QLabel* received = KitLabel::make(receipt, Fonts::font(11), Theme::textMuted(), this);
        received->setObjectName(QStringLiteral("intakeRequestReceived"));
        titles->addWidget(received);
    }
    header->addLayout(titles, 1);
    m_refuse = new QPushButton(QStringLiteral("Refuser"), this);
    m_refuse->setObjectName(QStringLiteral("intakeRefuse"));
    GhostButtonStyle::apply(m_refuse, QStringLiteral("xmark"));
    m_accept = new QPushButton(QStringLiteral("Accepter"), this);
    m_accept->setObjectName(QStringLiteral("intakeAccept"));
    m_accept->setToolTip(QStringLiteral("Ajoute ce client (et son véhicule) à vos clients"));
    PrimaryButtonStyle::apply(m_accept, QStringLiteral("checkmark"));
    for (QPushButton* button : {m_refuse, m_accept}) {
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it; a decision on a form needs a press of its own.
        button->setAutoDefault(false);
        header->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(m_refuse, &QPushButton::clicked, this, [onRefuse = std::move(onRefuse)] { onRefuse(); });
    connect(m_accept, &QPushButton::clicked, this, [onAccept = std::move(onAccept)] { onAccept(); });
    layout->addLayout(header);

    if (request.appointment) {
        auto* box = new RoundedFill(
            8, [] { return Theme::withOpacity(Theme::accent(), 0.12); }, QColor(), this);
        box->setObjectName(QStringLiteral("intakeAppointment"));
        QVBoxLayout* boxColumn = paddedColumn(box, 3);
        QLabel* label
            = wrapped(IntakeCard::appointmentLabel(request), Fonts::font(12, QFont::Bold), Theme::accent(), nullptr);
        label->setObjectName(QStringLiteral("intakeAppointmentLabel"));
        // The label was made with the accent of this moment, a fixed colour; this hands over the
        // function that reads it again.
        KitLabel::followAccent(label, [] { return Theme::accent(); });
        boxColumn->addWidget(symbolLine(
            QStringLiteral("calendar"), [] { return Theme::accent(); }, label, box));
        boxColumn->addWidget(
            wrapped(IntakeCard::appointmentService(request), Fonts::font(11), Theme::textSecondary(), box));
        const QString message = request.appointment->value(QStringLiteral("message"));
        if (!message.isEmpty())
            boxColumn->addWidget(wrapped(message, Fonts::font(12), Qt::white, box));
        layout->addWidget(box);
    }

    auto* details = new QHBoxLayout;
    details->setSpacing(16);
    // Both columns have a stretch of 1: in a row 416 wide, the gap of 16 leaves 200 to each if
    // their contents allow it. Without vehicle lines the client column takes the whole width.
    details->addWidget(column(IntakeCard::clientLines(request), QStringLiteral("intakeClientColumn"), this), 1);
    const QList<IntakeCard::Line> vehicle = IntakeCard::vehicleLines(request);
    if (!vehicle.isEmpty())
        details->addWidget(column(vehicle, QStringLiteral("intakeVehicleColumn"), this), 1);
    layout->addLayout(details);

    const QString notes = request.client.value(QStringLiteral("notes"));
    if (!notes.isEmpty()) {
        auto* box = new RoundedFill(
            8, [] { return Theme::raised(); }, QColor(), this);
        box->setObjectName(QStringLiteral("intakeNotes"));
        QVBoxLayout* boxColumn = paddedColumn(box, 0);
        boxColumn->addWidget(wrapped(notes, Fonts::font(12), Qt::white, box));
        layout->addWidget(box);
    }
}

void IntakeRequestCard::setBusy(bool busy)
{
    m_refuse->setEnabled(!busy);
    m_accept->setEnabled(!busy);
}
