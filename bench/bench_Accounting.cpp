// The accounting screen on the accountant's year of bench_AccountingExport (30 000 documents, 10 000 expenses),
// shown offscreen on the year 2026.
//
// (a) An expense's net amount set as the form does (the net cents, then the VAT as net × rate / 100 rounded halves
//     away from zero), 20 times: the median time until the overview's figures are current, then until the expenses
//     summary is current (the queued notices and redraws delivered; the repaint after it is printed apart), against a
//     plain loop over the same records computing the same sums (DocumentTotals per document and deductible VAT per
//     expense for the overview, the expenses alone for the summary). Goal <= 3.
// (b) Switching to "Dépenses": the time to the list's first painted frame, against a QListView over a
//     QStringListModel of the same 10 000 first lines. Goal <= 2.
// (c) The memory the screen adds on the expenses tab: VmRSS with it shown less VmRSS before it was made. Goal <= 64.
//
// Build in Release and run by hand: bench_Accounting [documents] [expenses]

#include "BenchSupport.h"
#include "support/ExportYear.h"

#include "accounting/AccountingView.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/StatCard.h"

#include "accounting/ExpenseRowContent.h"
#include "accounting/ExpenseSummary.h"
#include "model/DocumentTotals.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/Rounding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using BenchSupport::median;
using BenchSupport::milliseconds;
using BenchSupport::print;
using BenchSupport::statusKilobytes;

constexpr int edits = 20;

[[noreturn]] void die(const QString& message)
{
    print(message);
    std::exit(1);
}

class MidYear final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); }
};

// Notes the first paint of a widget.
class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Turns the event loop until the condition holds; gives up after 60 s.
void until(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        QCoreApplication::processEvents();
        if (guard.elapsed() > 60000)
            die(QStringLiteral("Délai dépassé"));
    }
}

// Delivers the queued calls (the store's change notice, the screen's redraw) until the condition holds: the figures
// are then current; the repaint that follows is timed apart.
void untilCurrent(const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (guard.elapsed() > 60000)
            die(QStringLiteral("Délai dépassé"));
    }
}

// The sums of the plain loop, kept so that the compiler cannot drop the loop.
qint64 sink = 0;

qint64 overviewReference(const QList<std::shared_ptr<BillingDocument>>& documents,
    const QList<std::shared_ptr<Expense>>& expenses, const AccountingPeriod& period)
{
    QElapsedTimer timer;
    timer.start();
    const QDateTime start = period.start;
    const QDateTime end = period.end();
    const auto inPeriod = [&start, &end](const QDateTime& date) { return start <= date && date < end; };
    qint64 sales = 0;
    qint64 vat = 0;
    for (const auto& document : documents) {
        const auto& issued = document->issueDate();
        if (!issued || !inPeriod(*issued))
            continue;
        const DocumentTotals totals(document->lines(), document->vatMode());
        const bool credit = document->kind() == DocumentKind::credit;
        sales += credit ? -totals.netCents : totals.netCents;
        vat += credit ? -totals.vatCents() : totals.vatCents();
    }
    qint64 purchases = 0;
    qint64 deductible = 0;
    for (const auto& expense : expenses) {
        if (!inPeriod(expense->date()))
            continue;
        purchases += expense->isCredit() ? -expense->netCents() : expense->netCents();
        deductible += expense->isCredit() ? -expense->deductibleVatCents() : expense->deductibleVatCents();
    }
    sink += sales + vat + purchases + deductible;
    return timer.nsecsElapsed();
}

qint64 summaryReference(const QList<std::shared_ptr<Expense>>& expenses, const AccountingPeriod& period)
{
    QElapsedTimer timer;
    timer.start();
    const QDateTime start = period.start;
    const QDateTime end = period.end();
    qint64 net = 0;
    qint64 deductible = 0;
    for (const auto& expense : expenses) {
        if (expense->date() < start || !(expense->date() < end))
            continue;
        net += expense->isCredit() ? -expense->netCents() : expense->netCents();
        deductible += expense->isCredit() ? -expense->deductibleVatCents() : expense->deductibleVatCents();
    }
    sink += net + deductible;
    return timer.nsecsElapsed();
}

// The net amount typed into the form: the net, then the VAT of the expense's rate.
void setNetAsTheFormDoes(Expense& expense, qint64 netCents)
{
    expense.setNetCents(netCents);
    expense.setVatCents(Rounding::halfAwayFromZero(double(netCents) * expense.vatRate() / 100));
}

QString ratio(qint64 ours, qint64 reference)
{
    return QString::number(double(ours) / double(std::max<qint64>(reference, 1)), 'f', 2);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::load();
    AppStyle::install(app);
    const QStringList args = app.arguments();
    const int documentCount = args.size() > 1 ? args.at(1).toInt() : 30000;
    const int expenseCount = args.size() > 2 ? args.at(2).toInt() : 10000;

    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("Dossier temporaire impossible"));
    auto context = ExportYear::open(work.path(), documentCount, expenseCount);
    if (!context->save())
        die(QStringLiteral("Enregistrement impossible."));
    QCoreApplication::processEvents();

    const AccountingPeriod year{AccountingPeriod::Kind::year, QDate(2026, 1, 1).startOfDay()};
    const auto documents = context->fetch<BillingDocument>();
    auto expenses = context->fetch<Expense>();
    QStringList firstLines;
    for (const auto& expense : expenses)
        firstLines.append(ExpenseRowContent::of(*expense).title);

    const qint64 before = statusKilobytes("VmRSS:");
    MidYear clock;
    Navigator navigator;
    AppServices environment;
    environment.clock = &clock;
    AccountingView view(environment, context.get(), &navigator);
    view.resize(1200, 900);
    view.show();
    view.setPeriod(year);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // (a) The overview.
    const auto purchasesShown
        = [&view] { return view.findChild<StatCard*>(QStringLiteral("purchasesCard"))->valueText()->text(); };
    qint64 purchases = 0;
    for (const auto& expense : expenses)
        purchases += expense->isCredit() ? -expense->netCents() : expense->netCents();
    if (purchasesShown() != Money::format(purchases))
        die(QStringLiteral("Achats affichés : ") + purchasesShown());
    QList<qint64> overviewTimes;
    QList<qint64> overviewPainted;
    QList<qint64> overviewReferences;
    for (int i = 0; i < edits; ++i) {
        Expense& edited = *expenses.at(i * 397 % expenses.size());
        const qint64 net = edited.netCents() + 100 + i;
        QElapsedTimer timer;
        timer.start();
        purchases += net - edited.netCents();
        setNetAsTheFormDoes(edited, net);
        const QString expected = Money::format(purchases);
        untilCurrent([&] { return purchasesShown() == expected; });
        overviewTimes.append(timer.nsecsElapsed());
        QCoreApplication::processEvents();
        overviewPainted.append(timer.nsecsElapsed());
        overviewReferences.append(overviewReference(documents, expenses, year));
    }

    // (b) The expenses tab.
    QElapsedTimer timer;
    timer.start();
    view.setTab(AccountingView::Tab::expenses);
    auto* list = view.findChild<QListView*>(QStringLiteral("expenseList"));
    if (!list)
        die(QStringLiteral("Pas de liste"));
    FirstPaint listPainted;
    list->viewport()->installEventFilter(&listPainted);
    until([&] { return listPainted.painted; });
    const qint64 switchNs = timer.nsecsElapsed();
    if (list->model()->rowCount() != expenses.size())
        die(QStringLiteral("Lignes : %1").arg(list->model()->rowCount()));
    QCoreApplication::processEvents();
    const qint64 after = statusKilobytes("VmRSS:");

    QWidget holder;
    holder.resize(1200, 900);
    auto* holderLayout = new QVBoxLayout(&holder);
    holder.show();
    QCoreApplication::processEvents();
    timer.restart();
    QStringListModel plainModel(firstLines);
    auto* plain = new QListView;
    plain->setModel(&plainModel);
    FirstPaint plainPainted;
    plain->viewport()->installEventFilter(&plainPainted);
    holderLayout->addWidget(plain);
    until([&] { return plainPainted.painted; });
    const qint64 plainNs = timer.nsecsElapsed();
    delete plain;

    // (a) The expenses summary.
    const auto summaryShown = [&view] { return view.findChild<QLabel*>(QStringLiteral("expenseSummary"))->text(); };
    ExpenseSummary summary = ExpenseSummary::of(expenses);
    if (summaryShown() != summary.text())
        die(QStringLiteral("Résumé affiché : ") + summaryShown());
    QList<qint64> summaryTimes;
    QList<qint64> summaryPainted;
    QList<qint64> summaryReferences;
    for (int i = 0; i < edits; ++i) {
        Expense& edited = *expenses.at((i * 631 + 17) % expenses.size());
        const qint64 net = edited.netCents() + 250 + i;
        QElapsedTimer edit;
        edit.start();
        summary.netCents += net - edited.netCents();
        summary.deductibleVatCents -= edited.deductibleVatCents();
        setNetAsTheFormDoes(edited, net);
        summary.deductibleVatCents += edited.deductibleVatCents();
        const QString expected = summary.text();
        untilCurrent([&] { return summaryShown() == expected; });
        summaryTimes.append(edit.nsecsElapsed());
        QCoreApplication::processEvents();
        summaryPainted.append(edit.nsecsElapsed());
        summaryReferences.append(summaryReference(expenses, year));
    }

    print(QStringLiteral("%1 documents, %2 expenses (sums %3)").arg(documentCount).arg(expenseCount).arg(sink != 0));
    print(QStringLiteral("overview: screen %1 ms (%2 ms repainted), plain loop %3 ms")
              .arg(milliseconds(median(overviewTimes)), 0, 'f', 2)
              .arg(milliseconds(median(overviewPainted)), 0, 'f', 2)
              .arg(milliseconds(median(overviewReferences)), 0, 'f', 2));
    print(QStringLiteral("summary: screen %1 ms (%2 ms repainted), plain loop %3 ms")
              .arg(milliseconds(median(summaryTimes)), 0, 'f', 2)
              .arg(milliseconds(median(summaryPainted)), 0, 'f', 2)
              .arg(milliseconds(median(summaryReferences)), 0, 'f', 2));
    print(QStringLiteral("expenses tab: screen %1 ms, QStringListModel %2 ms")
              .arg(milliseconds(switchNs), 0, 'f', 2)
              .arg(milliseconds(plainNs), 0, 'f', 2));
    print(QStringLiteral("(a) overview after an edit: ratio %1 (goal <= 3)")
              .arg(ratio(median(overviewTimes), median(overviewReferences))));
    print(QStringLiteral("(a) expenses summary after an edit: ratio %1 (goal <= 3)")
              .arg(ratio(median(summaryTimes), median(summaryReferences))));
    print(QStringLiteral("(b) switching to Dépenses: ratio %1 (goal <= 2)").arg(ratio(switchNs, plainNs)));
    print(QStringLiteral("(c) memory on the expenses tab: %1 MB (goal <= 64)")
              .arg(double(after - before) / 1024, 0, 'f', 1));
    return 0;
}
