/*
 * Builds the export dialog once in the constructor, then redraws everything that varies through
 * refresh(). The period is the state that drives it: the picker and the arrows change it, and
 * refresh() derives the summary, the cards, the grid rows and the state of the export button from
 * it. Changes to billing documents, expenses or the accent colour lead to the same refresh. The
 * export is a coroutine that brackets its wait with two refreshes, so the button follows
 * m_exporting. Each refresh ends by fitting the height of the sheet to its new content.
 */
#include "AccountingExportSheet.h"

#include "accounting/ExportProgressLine.h"
#include "accounting/SegmentedPicker.h"
#include "accounting/SymbolLine.h"
#include "environment/AppServices.h"
#include "kit/Announcement.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include "accounting/AccountingExport.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order matters: the labels of the picker are made from this array, and the index it reports
// is read back through it.
constexpr AccountingPeriod::Kind kinds[]
    = {AccountingPeriod::Kind::month, AccountingPeriod::Kind::quarter, AccountingPeriod::Kind::year};

// Empties a layout that refresh() is about to fill again. Widgets are deleted at once, not later,
// so the old rows are gone before the new ones take the same object names. No pointer to a card or
// a grid row may be kept across a refresh.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// One grid of the return: its code, its label and its amount.
QWidget* gridRow(const VatGrids::Row& row)
{
    auto* line = new QWidget;
    // The name carries the code of the grid, so a row with code 71 is found as "grid71"; its
    // amount is the child named "amount".
    line->setObjectName(QStringLiteral("grid") + row.code);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* code = KitLabel::make(row.code, Fonts::monospaced(12, QFont::Bold), Qt::white, line);
    code->setFixedWidth(30);
    layout->addWidget(code);
    layout->addWidget(KitLabel::make(row.label, Fonts::font(12), Theme::textSecondary(), line), 1);
    QLabel* amount
        = KitLabel::make(Money::format(row.amountCents), Fonts::monospaced(12, Fonts::semibold), Qt::white, line);
    amount->setObjectName(QStringLiteral("amount"));
    layout->addWidget(amount);
    return line;
}

} // namespace

AccountingExportSheet::AccountingExportSheet(const AppServices& environment, ModelContext* context, QWidget* parent)
    : QDialog(parent), m_context(context), m_panels(environment.panels), m_workspace(environment.workspace),
      m_clock(environment.clock)
{
    setObjectName(QStringLiteral("accountingExportSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Export pour le comptable"));
    setFixedWidth(sheetWidth);
    Theme::repaintOnChange(this);
    // Set before any widget is made, because the refresh() that closes the constructor reads it to
    // compute the summary and the period label.
    m_period = AccountingPeriod::containing(AccountingPeriod::Kind::quarter, now());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(QStringLiteral("Comptabilité"), QStringLiteral("tray.full.fill"), this));
    titles->addWidget(KitLabel::make(
        QStringLiteral("EXPORT POUR LE COMPTABLE"), Fonts::font(20, QFont::Black, true), Qt::white, this));
    column->addLayout(titles);

    column->addWidget(makePeriodRow());

    // Left empty here, like m_gridRows below: refresh() owns their content and replaces it on each
    // call.
    m_cards = new QHBoxLayout;
    m_cards->setSpacing(12);
    column->addLayout(m_cards);

    auto* gridContent = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridContent);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(6);
    gridColumn->addWidget(new SectionTitle(QStringLiteral("Grilles TVA (indicatif)"), QStringLiteral("tablecells")));
    m_gridRows = new QVBoxLayout;
    m_gridRows->setSpacing(6);
    gridColumn->addLayout(m_gridRows);
    column->addWidget(card(gridContent, 16));

    QLabel* note = KitLabel::make(
        QStringLiteral("Le ZIP contient le journal des ventes (CSV, ouvrable dans Excel), le récapitulatif TVA et tous "
                       "les PDF de la période. Les grilles sont calculées à partir de vos documents et restent à "
                       "valider par votre comptable."),
        Fonts::font(11), Theme::textMuted(), this);
    note->setWordWrap(true);
    column->addWidget(note);

    m_error = SymbolLine::make(QStringLiteral("exclamationmark.triangle.fill"), QString(), SymbolLine::errorColor(),
        Fonts::font(11), QStringLiteral("exportError"), this);
    // The lookup depends on the name given to SymbolLine::make just above. If the two names stop
    // matching, findChild returns null and refresh() would write through it.
    m_errorText = m_error->findChild<QLabel*>(QStringLiteral("exportErrorText"));
    column->addWidget(m_error);

    m_progress = new ExportProgressLine(this);
    // The progress line appears and goes outside refresh(), so the fixed height has to be fitted
    // again whenever it does.
    connect(m_progress, &ExportProgressLine::shownChanged, this, &AccountingExportSheet::fitHeight);
    column->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("close"));
    // A QDialog makes a focused auto-default button its default one. Turning this off on both
    // buttons keeps Return on the export, even when the focus is on the close button.
    close->setAutoDefault(false);
    GhostButtonStyle::apply(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    m_export = new QPushButton(QStringLiteral("Exporter (ZIP)"), this);
    m_export->setObjectName(QStringLiteral("exportPackage"));
    m_export->setAutoDefault(false);
    m_export->setDefault(true);
    PrimaryButtonStyle::apply(m_export, QStringLiteral("square.and.arrow.down.fill"));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_export, &QPushButton::clicked, this, [this] { exportPackage(); });
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    // The sheet also works without a context: the summary then stays empty and the export
    // disabled.
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::billingDocument || type == RecordType::expense)
                refresh();
        });
    }
    // The chosen kind, the turnover and the section titles are in the accent colour.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, &AccountingExportSheet::refresh);
    // Must come last, since it writes to the picker, the labels, the error line and the button
    // without checking that they exist.
    refresh();
}

QWidget* AccountingExportSheet::makePeriodRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* picker = new QWidget(row);
    picker->setObjectName(QStringLiteral("periodKind"));
    picker->setFixedWidth(260);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(8);
    pickerLayout->addWidget(KitLabel::make(QStringLiteral("Période"), Fonts::font(12), Qt::white, picker));
    QStringList labels;
    for (AccountingPeriod::Kind kind : kinds)
        labels.append(rawText(kind));
    m_kindPicker = new SegmentedPicker(labels, 200, picker);
    m_kindPicker->setObjectName(QStringLiteral("kindPicker"));
    m_kindPicker->setAccessibleName(QStringLiteral("Période"));
    // The index is a position in kinds, not a value of the enum.
    connect(m_kindPicker, &SegmentedPicker::picked, this, [this](int index) { setKind(kinds[index]); });
    pickerLayout->addWidget(m_kindPicker, 1);
    layout->addWidget(picker);
    layout->addStretch(1);

    auto* previous = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Période précédente"), {}, row);
    previous->setObjectName(QStringLiteral("previousPeriod"));
    connect(previous, &QAbstractButton::clicked, this, [this] {
        // The shift comes first, so that the label already holds the new period when it is
        // announced.
        shift(-1);
        Announcement::shown(m_periodLabel);
    });
    layout->addWidget(previous);
    m_periodLabel = KitLabel::make(QString(), Fonts::font(15, QFont::Black, true), Qt::white, row);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    m_periodLabel->setMinimumWidth(150);
    m_periodLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_periodLabel);
    auto* next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Période suivante"), {}, row);
    next->setObjectName(QStringLiteral("nextPeriod"));
    connect(next, &QAbstractButton::clicked, this, [this] {
        shift(1);
        Announcement::shown(m_periodLabel);
    });
    layout->addWidget(next);
    return row;
}

QDateTime AccountingExportSheet::now() const
{
    // Without a clock the period still follows the system time, but refresh() keeps the export
    // disabled.
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

void AccountingExportSheet::setKind(AccountingPeriod::Kind kind)
{
    // Choosing the kind already shown keeps the period. Someone who has gone two quarters back and
    // picks the quarter again stays there instead of returning to the present one. It also ends at
    // once any call that comes back from the picker when refresh() sets its index.
    if (kind == m_period.kind)
        return;
    m_period = AccountingPeriod::containing(kind, now());
    refresh();
}

void AccountingExportSheet::shift(int periods)
{
    // Moves from the period shown, not from the present moment, so repeated steps add up: two
    // calls with -1 on a quarter end two quarters back.
    m_period = m_period.shifted(periods);
    refresh();
}

// Recomputes the summary and redraws all that depends on it. It may be called at any time once the
// constructor has built the widgets, including while an export runs, because it reads m_exporting
// and m_errorMessage without changing them.
void AccountingExportSheet::refresh()
{
    m_summary = m_context ? ExportSummary::of(m_period, *m_context) : ExportSummary();
    // The picker is set from the period, so it also follows a call to setKind() that did not come
    // from it.
    for (int index = 0; index < int(std::size(kinds)); ++index) {
        if (kinds[index] == m_period.kind)
            m_kindPicker->setCurrentIndex(index);
    }
    m_periodLabel->setText(m_period.label());

    clear(m_cards);
    // The sign picks the title and the amount is shown without it. A balance of -12050 cents gives
    // "TVA à récupérer (72)" with 12050 cents; a balance of zero counts as VAT to pay.
    const bool due = m_summary.vatBalanceCents >= 0;
    // The lowest qint64 has no positive counterpart, so a plain minus would overflow on it.
    const qint64 balance = due ? m_summary.vatBalanceCents : Rounding::saturatingNegate(m_summary.vatBalanceCents);
    const struct {
        QString title;
        QString value;
        QString symbol;
        bool accent;
        QString name;
    } cards[] = {
        {QStringLiteral("Factures"), QString::number(m_summary.invoices), QStringLiteral("doc.text.fill"), false,
            QStringLiteral("invoices")},
        {QStringLiteral("Notes de crédit"), QString::number(m_summary.creditNotes),
            QStringLiteral("arrow.uturn.backward.circle"), false, QStringLiteral("creditNotes")},
        {QStringLiteral("Chiffre d'affaires HTVA"), Money::format(m_summary.turnoverCents), QStringLiteral("eurosign"),
            true, QStringLiteral("turnover")},
        {due ? QStringLiteral("TVA à payer (71)") : QStringLiteral("TVA à récupérer (72)"), Money::format(balance),
            QStringLiteral("building.columns.fill"), false, QStringLiteral("vatBalance")},
    };
    for (const auto& made : cards) {
        auto* tile = new StatCard(made.title, made.value, made.symbol, made.accent, this);
        tile->setObjectName(made.name);
        tile->setProperty("title", made.title);
        m_cards->addWidget(tile);
        // Layouts leave hidden widgets out of their size, and a new child of a visible parent
        // starts hidden. Showing it now lets fitHeight() count it at the end of this same call.
        tile->show();
    }

    clear(m_gridRows);
    bool any = false;
    for (const VatGrids::Row& row : m_summary.grids.rows()) {
        // Grids at zero are left out; when none remains, the line below the loop takes their
        // place.
        if (row.amountCents == 0)
            continue;
        any = true;
        QWidget* line = gridRow(row);
        m_gridRows->addWidget(line);
        // The row is made without a parent and gets one from addWidget(). Shown before that, it
        // would open as a window of its own.
        line->show();
    }
    if (!any) {
        QLabel* empty = KitLabel::make(QStringLiteral("Aucune facture ni note de crédit validée sur cette période."),
            Fonts::font(12), Theme::textMuted(), nullptr);
        empty->setObjectName(QStringLiteral("noGrid"));
        m_gridRows->addWidget(empty);
        empty->show();
    }

    m_error->setVisible(m_errorMessage.has_value());
    m_errorText->setText(m_errorMessage.value_or(QString()));
    // exportPackage() dereferences all four pointers and relies on this condition as its only
    // check, so a new dependency of the export must be added here too.
    m_export->setEnabled(m_summary.hasDocuments() && !m_exporting && m_panels && m_workspace && m_clock && m_context);

    fitHeight();
}

// The width is fixed and the note wraps, so the height needed depends on that width. The plain
// size hint serves only when no item of the layout has such a dependency.
void AccountingExportSheet::fitHeight()
{
    QLayout* column = layout();
    setFixedHeight(
        column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth) : column->totalSizeHint().height());
}

QString AccountingExportSheet::progressText() const
{
    return m_progress->shownText();
}

QCoro::Task<void> AccountingExportSheet::exportPackage()
{
    // The button is the guard for direct calls as well: with no documents, a missing service or an
    // export already running, the call ends without effect.
    if (!m_export->isEnabled())
        co_return;
    // The sheet can be destroyed while the export is awaited, and the coroutine still resumes
    // afterwards. Nothing of this object may be touched after the wait until self has been
    // checked.
    QPointer<AccountingExportSheet> self(this);
    // Set before refresh(), which disables the button from it; that is what turns away a second
    // export during the wait.
    m_exporting = true;
    refresh();
    const FileResult<std::optional<QString>> written
        = co_await AccountingExport::exportFile(m_period, *m_context, *m_panels, *m_workspace, *m_clock,
            AccountingExport::documentPdf(), AccountingExport::peppolUbl(), m_progress->start());
    if (!self)
        co_return;
    // Cleared before the last refresh(), which would otherwise leave the button disabled.
    m_exporting = false;
    m_progress->finish();
    // Only a failure writes the message; the refresh() that follows brings it to the red line and
    // makes room for it.
    if (!written)
        m_errorMessage = written.error().message();
    refresh();
}

void AccountingExportSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is read at each paint, so the repaint asked for in the constructor is enough to
    // follow a change of theme.
    painter.fillRect(rect(), Theme::background());
}
