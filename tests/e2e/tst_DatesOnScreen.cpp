#include "Drive.h"
#include "Workshop.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "shell/AccountScope.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLocale>
#include <QTableView>

// The date fields of the screens, read and typed in as a Belgian does, whatever the locale of the machine the program
// runs on: the same test runs under LANG=C.UTF-8, fr_BE.UTF-8 and en_US.UTF-8. 5 January 2027 is "5/01/27" in each,
// never "1/5/27", which a Belgian reads as 1 May; its calendar starts its weeks on Monday.
class DatesOnScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theServiceDate();
    void thePaymentDate();
    void theExpenseDate();
    void theJobDate();

private:
    // The field shows the date as fr_BE writes it, and its calendar starts on Monday with the French names of the
    // days. The digits typed after Tab, section after section, are read as day, month and year: they give 17 December
    // 2026, written back as written.
    void readsAsABelgian(QDateTimeEdit* field, const QString& shown, const QString& typed = QStringLiteral("171226"),
        const QString& written = QStringLiteral("17/12/26"));

    Computer m_computer;
};

namespace {

const QDate fifthOfJanuary(2027, 1, 5);
const QString plate = QStringLiteral("1-DAT-105");
const QString invoiceNumber = QStringLiteral("F2027-0001");

QDateTimeEdit* dateField(const QString& name, QWidget* within)
{
    QDateTimeEdit* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            found = within->findChild<QDateTimeEdit*>(name);
            return found && found->isVisible();
        },
        Drive::patience);
    return shown ? found : nullptr;
}

// A date as Belgians write it short: the day, the month on two digits, the year on two.
QString belgianShort(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

// The library's records with a date on each screen: a draft invoice and an issued one, an expense and a job, all of
// 5 January 2027.
void seed(ModelContext& context)
{
    auto client = std::make_shared<Client>();
    client->setFirstName(QStringLiteral("Lucie"));
    client->setLastName(QStringLiteral("Renard"));
    context.insert(client);
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Audi"));
    vehicle->setModel(QStringLiteral("A3"));
    vehicle->setPlate(plate);
    client->appendVehicle(vehicle);
    auto job = std::make_shared<Job>();
    job->setDate(QDateTime(fifthOfJanuary, QTime(14, 30)));
    job->setService(QStringLiteral("Diagnostic"));
    vehicle->appendJob(job);

    DocumentLine line;
    line.description = QStringLiteral("Diagnostic");
    line.quantity = 1;
    line.unitCents = 9000;
    line.vatRate = 21;
    auto draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
    draft->setLines({line});
    draft->setServiceDate(fifthOfJanuary.startOfDay());
    context.insert(draft);
    draft->setClient(client);

    auto issued = std::make_shared<BillingDocument>(DocumentKind::invoice);
    issued->setLines({line});
    issued->setNumber(invoiceNumber);
    issued->setCounter(1);
    issued->setPeriod(QStringLiteral("2027"));
    issued->setIssueDate(fifthOfJanuary.startOfDay());
    issued->setDueDate(fifthOfJanuary.startOfDay().addDays(15));
    PartyInfo buyer;
    buyer.name = QStringLiteral("Lucie Renard");
    issued->setBuyer(buyer);
    issued->setStatus(DocumentStatus::issued);
    context.insert(issued);
    issued->setClient(client);

    auto expense = std::make_shared<Expense>();
    expense->setDate(fifthOfJanuary.startOfDay().addSecs(9 * 3600));
    expense->setSupplier(QStringLiteral("Alientech"));
    expense->setNetCents(10000);
    context.insert(expense);
    QVERIFY(context.save());
}

} // namespace

void DatesOnScreen::initTestCase()
{
    qInfo().noquote() << "system locale:" << QLocale::system().name();
    m_computer.start();
    QVERIFY(Drive::click(QStringLiteral("Utiliser en mode local, sans compte")));
    QVERIFY(Drive::viewShowing(QStringLiteral("Facturation")));
    auto* scope = m_computer.window()->findChild<AccountScope*>();
    QVERIFY(scope && scope->context());
    seed(*scope->context());
}

void DatesOnScreen::readsAsABelgian(
    QDateTimeEdit* field, const QString& shown, const QString& typed, const QString& written)
{
    QVERIFY(field);
    QCOMPARE(field->text(), shown);

    QCalendarWidget* calendar = field->calendarWidget();
    QVERIFY(calendar);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    QCOMPARE(days->model()->index(0, 0).data().toString(), QStringLiteral("lun."));
    QCOMPARE(days->model()->index(0, 6).data().toString(), QStringLiteral("dim."));

    // Tab into the field chooses its first section, the day.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->date(), QDate(2026, 12, 17));
    QCOMPARE(field->text(), written);
}

void DatesOnScreen::theServiceDate()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(Drive::clickPaintedRow(QStringLiteral("Facture — brouillon")));
    QDateTimeEdit* field = dateField(QStringLiteral("serviceDate"), m_computer.window());
    readsAsABelgian(field, QStringLiteral("5/01/27"));
}

void DatesOnScreen::thePaymentDate()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(Drive::clickPaintedRow(invoiceNumber));
    QDateTimeEdit* field = dateField(QStringLiteral("paymentDate"), m_computer.window());
    // A payment is dated today until told otherwise.
    readsAsABelgian(field, belgianShort(QDate::currentDate()));
}

void DatesOnScreen::theExpenseDate()
{
    // Found with the search, which opens it whatever period the accounting screen shows.
    Drive::press(Qt::Key_K, Qt::ControlModifier);
    QDialog* search = Drive::dialog();
    QVERIFY(search);
    QVERIFY(Drive::type(
        QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"), QStringLiteral("Alientech"), search));
    QVERIFY(!Drive::paintedRow(QStringLiteral("Alientech"), search).isEmpty());
    Drive::press(Qt::Key_Return);
    QTRY_VERIFY(!search->isVisible());
    QDialog* form = Drive::dialog();
    QVERIFY(form);
    readsAsABelgian(dateField(QStringLiteral("date"), form), QStringLiteral("5/01/27"));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), form));
    QTRY_VERIFY(!form->isVisible());
}

void DatesOnScreen::theJobDate()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(plate));
    readsAsABelgian(dateField(QStringLiteral("jobDate"), m_computer.window()), QStringLiteral("05/01/2027 14:30"),
        QStringLiteral("171220260915"), QStringLiteral("17/12/2026 09:15"));
}

MERVALON_E2E_MAIN(DatesOnScreen, DatesOnScreen)

#include "tst_DatesOnScreen.moc"
