/*
 * Lays out one period's accounting figures as a page filled once, in the constructor, and keeps
 * none of them afterwards: showing other figures means building a new tab. The column runs from
 * the tiles through the deadline and the grid card to the reminders. gridCard() assembles its
 * lines with gridRow() and closes with balanceRow(), while banner() serves the deadline as well as
 * the reminders. The static helpers return widgets without a parent, so the caller has to put them
 * in a layout, whose widget then owns them.
 */
#include "AccountingOverviewTab.h"

#include "accounting/AmountTile.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/RoundedFill.h"
#include "kit/SectionTitle.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "accounting/AccountingOverview.h"
#include "accounting/AccountingTexts.h"
#include "platform/Money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AccountingOverviewTab::AccountingOverviewTab(const AccountingOverview& figures, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    AmountTile::add(cards, this, "salesCard", QStringLiteral("Ventes HTVA"), figures.salesCents, u"eurosign", true);
    AmountTile::add(cards, this, "purchasesCard", QStringLiteral("Achats HTVA"), figures.purchasesCents,
        u"tray.and.arrow.down.fill", false);
    AmountTile::add(cards, this, "resultCard", QStringLiteral("Résultat brut (ventes \u2212 achats)"),
        figures.resultCents, u"chart.line.uptrend.xyaxis", false);
    // Title and amount both come from the figures here. The amount is shownBalanceCents(), as in
    // balanceRow(), so the tile and the last line of the grid card agree.
    AmountTile::add(
        cards, this, "vatCard", figures.vatCardTitle(), figures.shownBalanceCents(), u"building.columns.fill", true);
    stack->addLayout(cards);

    auto* deadline = banner(AccountingTexts::deadline(figures.deadline), QStringLiteral("clock.fill"), Theme::accent());
    deadline->setObjectName(QStringLiteral("deadlineBanner"));
    stack->addWidget(deadline);

    stack->addWidget(gridCard(figures));

    // Appends in call order, which fixes the order of the reminders. It captures the constructor's
    // locals by reference, so it must not be kept beyond the constructor.
    const auto info = [&](const char* name, const QString& text) {
        auto* shown = banner(text, QStringLiteral("info.circle.fill"), Theme::textSecondary());
        shown->setObjectName(QString::fromLatin1(name));
        stack->addWidget(shown);
    };
    // Starts at one cent: a turnover of 0 or below, say -500, shows no reminder.
    if (figures.grids.franchiseTurnoverCents >= 1)
        info("franchiseBanner", AccountingTexts::franchise(figures.grids.franchiseTurnoverCents));
    if (figures.missingReceipts > 0)
        info("receiptsBanner", AccountingTexts::missingReceipts(figures.missingReceipts));
    if (figures.drafts > 0)
        info("draftsBanner", AccountingTexts::drafts(figures.drafts));
    stack->addStretch();
}

QWidget* AccountingOverviewTab::gridCard(const AccountingOverview& figures)
{
    auto* grid = new CardModifier(16, this);
    grid->setObjectName(QStringLiteral("gridCard"));
    grid->contentLayout()->setSpacing(6);
    grid->contentLayout()->addWidget(
        new SectionTitle(QStringLiteral("Grilles de la déclaration TVA (indicatif)"), QStringLiteral("tablecells")));
    const QList<VatGrids::Row> rows = figures.shownRows();
    for (const VatGrids::Row& row : rows)
        grid->contentLayout()->addWidget(gridRow(row.code, row.label, row.amountCents));
    // The text stands in for the grid rows alone: the divider, both totals and the balance still
    // follow in an empty period.
    if (rows.isEmpty()) {
        auto* empty = KitLabel::make(QStringLiteral("Aucune facture, note de crédit ni dépense sur cette période."),
            Fonts::font(13), Theme::textMuted(), nullptr);
        empty->setObjectName(QStringLiteral("emptyGrids"));
        grid->contentLayout()->addWidget(empty);
    }
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    // HexArgb writes the alpha into the colour, as #AARRGGBB. QColor's default name format drops
    // it, and a translucent border would turn opaque.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::border().name(QColor::HexArgb)));
    grid->contentLayout()->addWidget(divider);
    // The totals go through gridRow() like the grids above, which keeps their codes and texts in
    // the same columns.
    grid->contentLayout()->addWidget(
        gridRow(QStringLiteral("XX"), QStringLiteral("Taxes dues (54 + 63)"), figures.dueTaxesCents()));
    grid->contentLayout()->addWidget(
        gridRow(QStringLiteral("YY"), QStringLiteral("Taxes déductibles (59 + 64)"), figures.deductibleTaxesCents()));
    grid->contentLayout()->addWidget(balanceRow(figures));
    return grid;
}

// Builds the same line of code, label and amount as gridRow(), in heavier type and the accent
// colour. The code has to keep gridRow()'s width of 34, or the balance's label would no longer
// line up with those above.
QWidget* AccountingOverviewTab::balanceRow(const AccountingOverview& figures)
{
    auto* balance = new QWidget;
    balance->setObjectName(QStringLiteral("balanceRow"));
    auto* line = new QHBoxLayout(balance);
    line->setContentsMargins(0, 0, 0, 0);
    auto* code = KitLabel::make(figures.balanceCode(), Fonts::monospaced(13, QFont::Black), Theme::accent(), nullptr);
    code->setObjectName(QStringLiteral("code"));
    code->setFixedWidth(34);
    line->addWidget(code);
    auto* balanceLabel = KitLabel::make(figures.balanceLabel(), Fonts::font(13, QFont::Bold), Qt::white, nullptr);
    balanceLabel->setObjectName(QStringLiteral("label"));
    line->addWidget(balanceLabel);
    line->addStretch();
    auto* amount = KitLabel::make(
        Money::format(figures.shownBalanceCents()), Fonts::monospaced(14, QFont::Black), Theme::accent(), nullptr);
    amount->setObjectName(QStringLiteral("amount"));
    line->addWidget(amount);
    return balance;
}

QWidget* AccountingOverviewTab::gridRow(const QString& code, const QString& text, qint64 amountCents)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("gridRow"));
    // The rows share one object name, so the code is also kept as a property that tells them
    // apart.
    row->setProperty("code", code);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* codeLabel = KitLabel::make(code, Fonts::monospaced(12, QFont::Bold), Qt::white, row);
    codeLabel->setObjectName(QStringLiteral("code"));
    codeLabel->setFixedWidth(34);
    line->addWidget(codeLabel);
    auto* textLabel = KitLabel::make(text, Fonts::font(12), Theme::textSecondary(), row);
    textLabel->setObjectName(QStringLiteral("label"));
    line->addWidget(textLabel);
    line->addStretch();
    auto* amount = KitLabel::make(Money::format(amountCents), Fonts::monospaced(12, Fonts::semibold), Qt::white, row);
    amount->setObjectName(QStringLiteral("amount"));
    line->addWidget(amount);
    return row;
}

// The lambdas copy the colour because the reference may belong to a temporary of the caller, gone
// once this returns.
QWidget* AccountingOverviewTab::banner(const QString& text, const QString& icon, const QColor& color)
{
    // A reminder: its colour at 10 % behind, at 30 % around.
    auto* shown = new RoundedFill(
        8, [color] { return Theme::withOpacity(color, 0.1); }, Theme::withOpacity(color, 0.3));
    auto* row = new QHBoxLayout(shown);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    // Aligned to the top, the symbol stays beside the first line when the text wraps.
    row->addWidget(new SymbolView(
                       icon, [color] { return color; }, 12, shown),
        0, Qt::AlignTop);
    auto* words = KitLabel::make(text, Fonts::font(12, Fonts::semibold), color, shown);
    words->setObjectName(QStringLiteral("text"));
    words->setWordWrap(true);
    row->addWidget(words, 1);
    return shown;
}
