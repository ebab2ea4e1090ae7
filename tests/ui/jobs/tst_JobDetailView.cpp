#include "../kit/AmountTyping.h"
#include "../shell/ShellHarness.h"

#include "jobs/JobDetailView.h"
#include "jobs/PowerStat.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/PowerCurveChartView.h"
#include "kit/SectionTitle.h"
#include "kit/StatusBadge.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A job on a vehicle of a client, in a store, with every figure of the curve but the tuned torque.
struct Workshop {
    ShellHarness s;
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();
    QStringList alerts;
    QList<std::pair<QString, QString>> messages; // kind, text asked
    int deletions = 0;

    Workshop()
    {
        client->setLastName(QStringLiteral("Dubois"));
        s.context->insert(client);
        vehicle->setBrand(QStringLiteral("Audi"));
        vehicle->setModel(QStringLiteral("A3"));
        vehicle->setStockHP(150);
        vehicle->setStockNm(320);
        client->appendVehicle(vehicle);
        job->setTunedHP(190);
        vehicle->appendJob(job);
    }

    ScreenWiring wiring()
    {
        ScreenWiring made;
        made.actions.quickMessage = [this](const Job&, const QString& kind) {
            messages.append({kind, QStringLiteral("Bonjour — prêt & payé ?")});
            return QStringLiteral("Bonjour — prêt & payé ?");
        };
        made.actions.openDocument = [](QWidget*, const std::shared_ptr<BillingDocument>&) {};
        return made;
    }

    std::unique_ptr<JobDetailView> page(ScreenWiring wiring)
    {
        AppServices environment = s.environment();
        environment.alert = [this](const QString& message) { alerts << message; };
        auto made = std::make_unique<JobDetailView>(environment, wiring, s.context, job, [this] { ++deletions; });
        made->resize(1000, 800);
        return made;
    }
};

template <class T> T* named(const JobDetailView& page, const QString& name)
{
    for (QWidget* item : page.toolbarItems())
        if (item->objectName() == name)
            return qobject_cast<T*>(item);
    return page.findChild<T*>(name);
}

QAction* entry(QToolButton* menuButton, const QString& name)
{
    emit menuButton->menu()->aboutToShow();
    return menuButton->menu()->findChild<QAction*>(name);
}

} // namespace

class tst_JobDetailView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The toolbar follows the record: the menus need a client, the curve export a curve; the sheet export and the
    // deletion are always there. Actions whose services are not given are not shown at all.
    void toolbarEnabledTable()
    {
        Workshop w;
        auto page = w.page(w.wiring());
        QStringList names;
        for (QWidget* item : page->toolbarItems())
            names << item->objectName();
        QCOMPARE(names,
            QStringList({QStringLiteral("billingMenu"), QStringLiteral("notifyMenu"), QStringLiteral("curvePdf"),
                QStringLiteral("sheetPdf"), QStringLiteral("deleteJob")}));
        QCOMPARE(named<QToolButton>(*page, QStringLiteral("billingMenu"))->text(), QStringLiteral("Facturer"));
        QVERIFY(named<QWidget>(*page, QStringLiteral("billingMenu"))->isEnabled());
        QVERIFY(named<QWidget>(*page, QStringLiteral("notifyMenu"))->isEnabled());
        QVERIFY(!named<QWidget>(*page, QStringLiteral("curvePdf"))->isEnabled());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("curveHint")));

        w.job->setTunedNm(400);
        settle();
        QVERIFY(named<QWidget>(*page, QStringLiteral("curvePdf"))->isEnabled());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("curveCard")));
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("downloadCurve")));
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("sendCurve")));

        w.vehicle->setClient(nullptr);
        settle();
        QVERIFY(!named<QWidget>(*page, QStringLiteral("billingMenu"))->isEnabled());
        QVERIFY(!named<QWidget>(*page, QStringLiteral("notifyMenu"))->isEnabled());
        QVERIFY(named<QWidget>(*page, QStringLiteral("sheetPdf"))->isEnabled());
        QVERIFY(named<QWidget>(*page, QStringLiteral("deleteJob"))->isEnabled());

        // Nothing assembled: no billing, no client menu, no curve mail; the exports stay.
        auto bare = w.page({});
        QVERIFY(!named<QWidget>(*bare, QStringLiteral("billingMenu")));
        QVERIFY(!named<QWidget>(*bare, QStringLiteral("notifyMenu")));
        QVERIFY(named<QWidget>(*bare, QStringLiteral("sheetPdf")));
        QVERIFY(!bare->findChild<QWidget*>(QStringLiteral("jobFiles")));
    }

    // A national number with a leading 0 and blanks: the links carry 32 and the digits, the message fully encoded;
    // the menu's last line shows the number as stored. Too short a number disables the four link entries only.
    void messageLinks()
    {
        Workshop w;
        w.client->setPhone(QStringLiteral("0470 12 34 56"));
        auto page = w.page(w.wiring());
        auto* notify = named<QToolButton>(*page, QStringLiteral("notifyMenu"));
        QCOMPARE(entry(notify, QStringLiteral("phoneLine"))->text(), QStringLiteral("Téléphone : 0470 12 34 56"));
        entry(notify, QStringLiteral("whatsAppConfirm"))->trigger();
        entry(notify, QStringLiteral("smsReady"))->trigger();
        const QByteArray text = "Bonjour%20%E2%80%94%20pr%C3%AAt%20%26%20pay%C3%A9%20%3F";
        QCOMPARE(w.s.workspace.openedUrls.size(), 2);
        QCOMPARE(w.s.workspace.openedUrls.at(0).toEncoded(), QByteArray("https://wa.me/32470123456?text=") + text);
        QCOMPARE(w.s.workspace.openedUrls.at(1).toEncoded(), QByteArray("sms:+32470123456&body=") + text);
        QCOMPARE(w.messages.at(0).first, QStringLiteral("confirm"));
        QCOMPARE(w.messages.at(1).first, QStringLiteral("ready"));

        w.client->setPhone(QStringLiteral("003247012"));
        settle();
        for (const char* name : {"whatsAppReady", "whatsAppConfirm", "whatsAppReminder", "smsReady"})
            QVERIFY2(!entry(notify, QString::fromLatin1(name))->isEnabled(), name);
        QCOMPARE(entry(notify, QStringLiteral("phoneLine"))->text(),
            QStringLiteral("Ajoutez le téléphone du client pour WhatsApp et SMS"));
        QVERIFY(entry(notify, QStringLiteral("copyReady"))->isEnabled());
        entry(notify, QStringLiteral("copyReady"))->trigger();
        QCOMPARE(w.s.workspace.clipboard, QStringList{QStringLiteral("Bonjour — prêt & payé ?")});
        page->openWhatsApp(JobDetailView::ready);
        QCOMPARE(w.s.workspace.openedUrls.size(), 2);
    }

    // "Créer un devis" twice makes two drafts of the client, each handed to the document sheet.
    void billingDrafts()
    {
        Workshop w;
        ScreenWiring services = w.wiring();
        QList<std::shared_ptr<BillingDocument>> opened;
        services.actions.openDocument
            = [&opened](QWidget*, const std::shared_ptr<BillingDocument>& document) { opened << document; };
        auto page = w.page(services);
        auto* billing = named<QToolButton>(*page, QStringLiteral("billingMenu"));
        const QList<QAction*> entries = billing->menu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Créer un devis"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Créer une facture"));
        entries.at(0)->trigger();
        entries.at(0)->trigger();
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.at(0) != opened.at(1));
        QCOMPARE(opened.at(0)->kind(), DocumentKind::quote);
        QCOMPARE(w.client->documents().size(), 2);
    }

    // Confirming calls onDelete once and deletes nothing itself; cancelling calls nothing.
    void deletionConfirmation()
    {
        Workshop w;
        auto page = w.page(w.wiring());
        named<QPushButton>(*page, QStringLiteral("deleteJob"))->click();
        QVERIFY(page->deletionDialog());
        page->deletionDialog()->reject();
        settle();
        QCOMPARE(w.deletions, 0);
        named<QPushButton>(*page, QStringLiteral("deleteJob"))->click();
        QCOMPARE(page->deletionDialog()->windowTitle(), QStringLiteral("Supprimer cette intervention ?"));
        QCOMPARE(page->deletionDialog()->defaultButton()->text(), QStringLiteral("Annuler"));
        page->deletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmDeletion"))->click();
        settle();
        QCOMPARE(w.deletions, 1);
        QVERIFY(!w.job->isDeleted());
    }

    // The sheet's PDF goes where the panel says and opens; a cancelled panel does nothing; a place that cannot be
    // written shows the alert.
    void pdfExports()
    {
        Workshop w;
        w.vehicle->setPlate(QStringLiteral("1-ABC-234"));
        auto page = w.page(w.wiring());
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("fiche.pdf"));
        w.s.panels.answerSave(path);
        named<QPushButton>(*page, QStringLiteral("sheetPdf"))->click();
        settle();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(w.s.workspace.openedFiles, QStringList{path});
        QVERIFY(
            w.s.panels.saveRequests().first().suggestedName.startsWith(QStringLiteral("MERVALON Dubois 1-ABC-234")));

        page->exportJobSheet();
        settle();
        QCOMPARE(w.s.workspace.openedFiles.size(), 1);
        QVERIFY(w.alerts.isEmpty());

        w.s.panels.answerSave(out.filePath(QStringLiteral("missing/fiche.pdf")));
        page->exportJobSheet();
        settle();
        QCOMPARE(w.alerts.size(), 1);
        QCOMPARE(w.s.workspace.openedFiles.size(), 1);

        // Without a curve the curve export asks nothing.
        const qsizetype asked = w.s.panels.saveRequests().size();
        page->exportPowerCurve();
        settle();
        QCOMPARE(w.s.panels.saveRequests().size(), asked);
        w.job->setTunedNm(400);
        const QString curvePath = out.filePath(QStringLiteral("courbe.pdf"));
        w.s.panels.answerSave(curvePath);
        page->exportPowerCurve();
        settle();
        QVERIFY(QFileInfo::exists(curvePath));
        QCOMPARE(
            w.s.panels.saveRequests().last().suggestedName, QStringLiteral("Courbe Audi A3 1-ABC-234 Stage 1.pdf"));
    }

    // A job without vehicle; then the texts following edits of the record.
    void pageFollowsTheRecord()
    {
        Workshop w;
        auto alone = std::make_shared<Job>();
        w.s.context->insert(alone);
        JobDetailView bare(w.s.environment(), {}, w.s.context, alone, [] {});
        QCOMPARE(bare.navigationTitle(), QStringLiteral("Intervention"));
        QCOMPARE(bare.findChild<QLabel*>(QStringLiteral("jobVehicleName"))->text(), QStringLiteral("VÉHICULE"));
        QVERIFY(bare.findChild<QWidget*>(QStringLiteral("jobClient"))->isHidden());
        QCOMPARE(bare.findChild<PowerStat*>(QStringLiteral("powerFigure"))->stockText(), QStringLiteral("—"));
        QCOMPARE(bare.findChild<PowerStat*>(QStringLiteral("powerFigure"))->gainText(), QString());

        auto page = w.page(w.wiring());
        auto* power = page->findChild<PowerStat*>(QStringLiteral("powerFigure"));
        QCOMPARE(power->gainText(), QStringLiteral("+40 ch  (+27 %)"));
        QCOMPARE(page->findChild<PowerStat*>(QStringLiteral("torqueFigure"))->gainText(), QString());
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("jobClient"))->isHidden());

        // An unknown status: no choice in the picker, the badge planned; picking overwrites the text.
        w.job->setStatus(QStringLiteral("Bientôt"));
        settle();
        auto* status = page->findChild<QComboBox*>(QStringLiteral("jobStatusPicker"));
        QCOMPARE(status->currentIndex(), -1);
        QCOMPARE(page->findChild<StatusBadge*>()->status(), JobStatus::planned);
        status->setCurrentIndex(2);
        emit status->activated(2);
        QCOMPARE(w.job->status(), QStringLiteral("Terminé"));
        settle();
        QCOMPARE(page->findChild<StatusBadge*>()->status(), JobStatus::done);

        // A tool outside the catalogue: no choice, and the record keeps its text.
        w.job->setTool(QStringLiteral("Outil maison"));
        settle();
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("jobTool"))->currentIndex(), -1);
        QCOMPARE(w.job->tool(), QStringLiteral("Outil maison"));
        QCOMPARE(page->findChild<SectionTitle*>(QStringLiteral("jobTitle"))->text(),
            QStringLiteral("REPROGRAMMATION MOTEUR · STAGE 1"));
    }

    // A pull that changes the notes or the date while the page is open: the notes being typed in keep the user's
    // text, the next keystroke writes only the user's change to the pulled text, and leaving the notes shows it; a
    // field the user is not in shows the pulled value at once.
    void theNotesFollowAPull()
    {
        Workshop w;
        w.job->setNotes(QStringLiteral("Vanne EGR"));
        auto page = w.page(w.wiring());
        page->show();
        QApplication::setActiveWindow(page.get());
        settle();
        auto* notes = page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes"));
        auto* date = page->findChild<QDateTimeEdit*>(QStringLiteral("jobDate"));
        notes->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(notes->hasFocus());
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, QStringLiteral(" propre"));
        QCOMPARE(w.job->notes(), QStringLiteral("Vanne EGR propre"));

        const QDateTime pulledDate(QDate(2026, 4, 2), QTime(8, 30));
        w.job->setNotes(QStringLiteral("Vanne EGR remplacée"));
        w.job->setDate(pulledDate);
        settle();
        QCOMPARE(notes->toPlainText(), QStringLiteral("Vanne EGR propre"));
        QCOMPARE(date->dateTime(), pulledDate);
        QTest::keyClicks(notes, QStringLiteral(", test"));
        QCOMPARE(w.job->notes(), QStringLiteral("Vanne EGR remplacée, test"));

        date->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(date->hasFocus());
        settle();
        QCOMPARE(notes->toPlainText(), QStringLiteral("Vanne EGR remplacée, test"));
        w.job->setDate(pulledDate.addDays(1));
        settle();
        QCOMPARE(date->dateTime(), pulledDate);
        notes->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(notes->hasFocus());
        QCOMPARE(date->dateTime(), pulledDate.addDays(1));
        QCOMPARE(w.job->date(), pulledDate.addDays(1));
    }

    // The price reads what is typed as every amount field does, and a blank price is no price.
    void typedPrices_data() { AmountTyping::rows(NumericEntry::amountLimitCents, std::nullopt); }
    void typedPrices()
    {
        Workshop w;
        w.job->setPrice(double(AmountTyping::startCents) / 100);
        auto page = w.page(w.wiring());
        page->show();
        QApplication::setActiveWindow(page.get());
        settle();
        const auto cents = [&w]() -> std::optional<qint64> {
            const std::optional<double> price = w.job->price();
            if (!price)
                return std::nullopt;
            // Held as the very double of its cents, or told apart from them.
            const qint64 rounded = std::llround(*price * 100);
            return double(rounded) / 100 == *price ? rounded : -1;
        };
        AmountTyping::typeAndLeave(page->findChild<EuroField*>(QStringLiteral("jobPrice")),
            page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes")), cents);
    }

    // Typing in the notes, or a change elsewhere in the library, leaves the header and the curve as they stand; a
    // change of the figures redraws the same chart, and a change of the service the title.
    void aKeystrokeLeavesTheHeaderAndCurve()
    {
        Workshop w;
        w.job->setTunedNm(400);
        auto other = std::make_shared<Job>();
        w.vehicle->appendJob(other);
        auto page = w.page(w.wiring());
        page->show();
        settle();
        const QPointer<SectionTitle> title = page->findChild<SectionTitle*>(QStringLiteral("jobTitle"));
        const QPointer<PowerCurveChartView> chart = page->findChild<PowerCurveChartView*>();
        QVERIFY(title && chart);
        const PowerCurveChart drawn = chart->chart();

        auto* notes = page->findChild<QPlainTextEdit*>(QStringLiteral("jobNotes"));
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Vanne EGR"));
        other->setService(QStringLiteral("Vidange"));
        settle();
        QCOMPARE(w.job->notes(), QStringLiteral("Vanne EGR"));
        QCOMPARE(page->findChild<SectionTitle*>(QStringLiteral("jobTitle")), title.data());
        QCOMPARE(page->findChild<PowerCurveChartView*>(), chart.data());
        QCOMPARE(chart->chart().curve, drawn.curve);

        w.vehicle->setStockHP(160);
        w.job->setService(QStringLiteral("Stage 2"));
        settle();
        QCOMPARE(page->findChild<PowerCurveChartView*>(), chart.data());
        QCOMPARE(chart->chart().curve.stockHP, 160);
        QCOMPARE(page->findChild<PowerStat*>(QStringLiteral("powerFigure"))->stockText(), QStringLiteral("160"));
        QVERIFY(!title);
        QVERIFY(page->findChild<SectionTitle*>(QStringLiteral("jobTitle"))->text().startsWith(u"STAGE 2"));
    }
};

QTEST_MAIN(tst_JobDetailView)
#include "tst_JobDetailView.moc"
