#include "DocumentLineRow.h"

#include "billing/BillingOptions.h"
#include "billing/DocumentLineRules.h"
#include "kit/EuroField.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/QuantityField.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"
#include "platform/Money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

QLabel* cellText(QWidget* parent, int width, Qt::Alignment alignment)
{
    QLabel* label = KitLabel::make(QString(), Fonts::font(12), Qt::white, parent);
    if (width > 0)
        label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

void plain(QLineEdit* edit)
{
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("background: transparent;"));
    edit->setAlignment(Qt::AlignCenter);
}

} // namespace

DocumentLineRow::DocumentLineRow(std::shared_ptr<BillingDocument> document, const QUuid& id, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_id(id)
{
    setObjectName(QStringLiteral("line-") + id.toString(QUuid::WithoutBraces));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    const QFont font = Fonts::font(12);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    m_description->setFont(font);
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setStyleSheet(QStringLiteral("background: transparent;"));
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_description->setTabChangesFocus(true);
    m_description->document()->setDocumentMargin(0);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        fitDescription();
        if (!m_updating)
            write([text = m_description->toPlainText()](DocumentLine& line) { line.description = text; });
    });
    row->addWidget(m_description, 1, Qt::AlignTop);
    m_descriptionText = cellText(this, 0, Qt::AlignLeft);
    m_descriptionText->setObjectName(QStringLiteral("descriptionText"));
    m_descriptionText->setWordWrap(true);
    m_descriptionText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_descriptionText, 1, Qt::AlignTop);

    m_quantity = new QuantityField(QStringLiteral("1"),
        {[this] { return current().quantity; },
            [this](const double& quantity) {
                if (DocumentLineRules::acceptsQuantity(quantity))
                    write([quantity](DocumentLine& line) { line.quantity = quantity; });
            }},
        this);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    m_quantity->setFixedWidth(quantityWidth);
    plain(m_quantity->lineEdit());
    row->addWidget(m_quantity, 0, Qt::AlignTop);
    m_quantityText = cellText(this, quantityWidth, Qt::AlignRight);
    row->addWidget(m_quantityText, 0, Qt::AlignTop);

    m_unit = new EuroField(QStringLiteral("0"),
        euros({[this] { return current().unitCents; },
            [this](const qint64& cents) {
                if (DocumentLineRules::acceptsUnitCents(cents))
                    write([cents](DocumentLine& line) { line.unitCents = cents; });
            }}),
        this);
    m_unit->setObjectName(QStringLiteral("unitPrice"));
    m_unit->setFixedWidth(unitWidth);
    plain(m_unit->lineEdit());
    row->addWidget(m_unit, 0, Qt::AlignTop);
    m_unitText = cellText(this, unitWidth, Qt::AlignRight);
    row->addWidget(m_unitText, 0, Qt::AlignTop);

    m_discount = new QuantityField(QStringLiteral("0"),
        {[this] { return current().discountPercent; },
            [this](const double& percent) {
                if (DocumentLineRules::acceptsDiscount(percent))
                    write([percent](DocumentLine& line) { line.discountPercent = percent; });
            }},
        this);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_discount->setFixedWidth(discountWidth);
    plain(m_discount->lineEdit());
    row->addWidget(m_discount, 0, Qt::AlignTop);
    m_discountText = cellText(this, discountWidth, Qt::AlignRight);
    row->addWidget(m_discountText, 0, Qt::AlignTop);

    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("vatRate"));
    m_rate->setFixedWidth(vatWidth);
    for (double rate : BillingOptions::vatRates())
        m_rate->addItem(Money::rate(rate), rate);
    connect(m_rate, &QComboBox::activated, this, [this](int index) {
        const double rate = m_rate->itemData(index).toDouble();
        write([rate](DocumentLine& line) { line.vatRate = rate; });
    });
    row->addWidget(m_rate, 0, Qt::AlignTop);
    m_rateText = cellText(this, vatWidth, Qt::AlignRight);
    row->addWidget(m_rateText, 0, Qt::AlignTop);

    m_total = KitLabel::make(QString(), Fonts::monospaced(12, Fonts::semibold), Qt::white, this);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setFixedWidth(totalWidth);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_total, 0, Qt::AlignTop);

    m_delete = new IconButton(
        QStringLiteral("trash"), QStringLiteral("Supprimer la ligne"), IconButton::Role::destructive, this);
    m_delete->setObjectName(QStringLiteral("deleteLine"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { DocumentLineRules::removeLine(*m_document, m_id); });
    row->addWidget(m_delete, 0, Qt::AlignTop);
    fitDescription();
}

DocumentLine DocumentLineRow::current() const
{
    const QList<DocumentLine>& lines = m_document->lines();
    const auto found
        = std::find_if(lines.begin(), lines.end(), [this](const DocumentLine& line) { return line.id == m_id; });
    return found == lines.end() ? DocumentLine{} : *found;
}

void DocumentLineRow::write(const std::function<void(DocumentLine&)>& change)
{
    DocumentLineRules::updateLine(*m_document, m_id, change);
}

void DocumentLineRow::fitDescription()
{
    // From one to four lines of text, then it scrolls.
    const QFontMetrics metrics(m_description->font());
    int lines = 0;
    for (QTextBlock block = m_description->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, 4);
    m_description->setFixedHeight(lines * metrics.lineSpacing() + 4);
    m_description->setVerticalScrollBarPolicy(lines >= 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void DocumentLineRow::refresh(const DocumentLine& line, bool editable, bool locked, VatMode mode)
{
    const DocumentLineRules::ReadOnlyCells cells = DocumentLineRules::readOnlyCells(line, mode);
    for (QWidget* field :
        {static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_unit),
            static_cast<QWidget*>(m_discount), static_cast<QWidget*>(m_rate), static_cast<QWidget*>(m_delete)})
        field->setVisible(editable);
    for (QLabel* text : {m_descriptionText, m_quantityText, m_unitText, m_discountText, m_rateText})
        text->setVisible(!editable);

    if (editable) {
        if (!m_description->hasFocus() && m_description->toPlainText() != line.description) {
            m_updating = true;
            m_description->setPlainText(line.description);
            m_updating = false;
        }
        m_description->setReadOnly(locked);
        m_quantity->boundValueChanged();
        m_unit->boundValueChanged();
        m_discount->boundValueChanged();
        for (QWidget* field : {static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_unit),
                 static_cast<QWidget*>(m_discount), static_cast<QWidget*>(m_delete)})
            field->setEnabled(!locked);
        m_rate->setCurrentIndex(BillingOptions::vatRateIndex(line.vatRate).value_or(-1));
        // Outside the standard mode the rate is kept but does not apply.
        m_rate->setEnabled(mode == VatMode::standard && !locked);
    } else {
        m_descriptionText->setText(line.description);
        m_quantityText->setText(cells.quantity);
        m_unitText->setText(cells.unitPrice);
        m_discountText->setText(cells.discount);
        m_rateText->setText(cells.vat);
    }
    m_total->setText(cells.total);
}

QStringList DocumentLineRow::readOnlyTexts() const
{
    return {m_quantityText->text(), m_unitText->text(), m_discountText->text(), m_rateText->text(), m_total->text()};
}

void DocumentLineRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Theme::withOpacity(Theme::textMuted(), 0.4), 1));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
