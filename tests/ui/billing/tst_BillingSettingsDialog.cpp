/*
 * Drives the billing settings dialog through its widgets and checks two things: what reaches the
 * settings record, and what the dialog shows of it. Each test builds a Setup, adjusts the record
 * or the session, then creates the dialog, which gets the shared record and pointers to the
 * Setup's services. Edits are expected in the record at once, with no saving step. The numbering
 * preview combines the record's pattern and start with counters that are loaded after the dialog
 * is shown, so tests that depend on them wait for countersLoaded().
 */
#include "AccountFixture.h"
#include "FixedClock.h"
#include "TestPaths.h"
#include "TestStore.h"

#include "account/AuthStore.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DayStepper.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/IntField.h"
#include "model/BillingSettings.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {

// Compared in full with countersError() when the numbering request fails.
const QString offline = QStringLiteral("Hors ligne : le prochain numéro affiché peut être inexact.");

// A session of its own (local, or an account on the fake server), a settings record and a clock in March 2026.
struct Setup {
    AccountFixture f;
    // Takes the address of the secrets and settings inside f, so f must be declared before it and
    // destroyed after it.
    AuthStore auth{f.api(), &f.secrets, &f.settings};
    FixedClock clock;
    // The same object is handed to the dialog and read by the test, so an edit can be checked
    // without fetching anything.
    std::shared_ptr<BillingSettings> settings = std::make_shared<BillingSettings>();
    qint64 accountId = 0;

    // The services are pointers into this Setup, so a test declares its Setup before the dialog
    // and lets it outlive it.
    AppServices environment()
    {
        AppServices environment;
        environment.auth = &auth;
        environment.settings = &f.settings;
        environment.secrets = &f.secrets;
        environment.clock = &clock;
        return environment;
    }

    // Puts a valid token in the secrets, then waits for the session to be restored from it. It
    // must run before a test uses accountId, which stays 0 until then.
    void signIn()
    {
        f.secrets.set(QStringLiteral("token"), f.signedInAccount(&accountId));
        bool restored = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await auth.restore();
            restored = true;
        };
        auto task = run();
        QTRY_VERIFY(restored);
        QCOMPARE(auth.phase(), AuthStore::Phase::signedIn);
        // Later checks count numbering requests exactly, so those of the sign-in are removed here.
        f.server.clearLog();
    }
};

QLineEdit* field(QWidget& view, const QString& name)
{
    auto* edit = view.findChild<QLineEdit*>(name);
    // A wrong name ends the run with that name in the message instead of a null dereference in the
    // caller.
    if (!edit)
        qFatal("no field %s", qPrintable(name));
    return edit;
}

// Names such as "pattern", "start" and "nextNumber" belong to a numbering row, so tests find the
// row by its kind first and search inside it.
QWidget* row(QWidget& view, DocumentKind kind)
{
    return view.findChild<QWidget*>(QStringLiteral("numbering-") + rawText(kind));
}

QString missingFooter(BillingSettingsDialog& view)
{
    auto* label = view.findChild<QLabel*>(QStringLiteral("missingSeller"));
    // isVisibleTo() asks whether the label would show if the dialog did, so this also works on a
    // dialog that was never shown. A hidden footer gives an empty string, whatever text the label
    // still holds.
    return label->isVisibleTo(&view) ? label->text() : QString();
}

} // namespace

class TestBillingSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts and style are installed once, before the first dialog is built.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void theMissingSellerFooterFollowsTheTyping()
    {
        Setup s;
        BillingSettingsDialog view(s.settings, s.environment());
        const QString prefix = QStringLiteral("À compléter avant de valider un document : ");
        QCOMPARE(missingFooter(view),
            prefix + QStringLiteral("raison sociale, adresse, numéro de TVA / d’entreprise, IBAN."));
        QTest::keyClicks(field(view, QStringLiteral("company")), QStringLiteral("Garage Durand"));
        // The list is rebuilt at each keystroke: with the company filled in, three of the four
        // names remain.
        QCOMPARE(missingFooter(view), prefix + QStringLiteral("adresse, numéro de TVA / d’entreprise, IBAN."));
        QTest::keyClicks(field(view, QStringLiteral("street")), QStringLiteral("Rue Haute 1"));
        QTest::keyClicks(field(view, QStringLiteral("city")), QStringLiteral("Liege"));
        QTest::keyClicks(field(view, QStringLiteral("vatNumber")), QStringLiteral("BE0123456749"));
        QTest::keyClicks(field(view, QStringLiteral("iban")), QStringLiteral("BE68539007547034"));
        // The footer is hidden once the fourth field has text.
        QCOMPARE(missingFooter(view), QString());

        // Emptying a field brings the footer back, naming that field alone.
        field(view, QStringLiteral("company"))->clear();
        QCOMPARE(missingFooter(view), prefix + QStringLiteral("raison sociale."));
        // Typed as it is, without trimming.
        field(view, QStringLiteral("country"))->selectAll();
        QTest::keyClicks(field(view, QStringLiteral("country")), QStringLiteral(" france "));
        QCOMPARE(s.settings->seller().country, QStringLiteral(" france "));
        // The seller is stored as one PartyInfo, so writing the country must carry the other parts
        // along.
        QCOMPARE(s.settings->seller().street, QStringLiteral("Rue Haute 1"));
    }

    // Settings changed elsewhere (a pull) reach the fields and labels of an open sheet at once; the field being typed
    // in keeps the user's text, writes only the user's change, and shows the record once left.
    void followsTheRecord()
    {
        Setup s;
        // Declared before the context, so that the directory is removed after the context is
        // released.
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        QVERIFY(context);
        context->insert(s.settings);
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        QApplication::setActiveWindow(&view);
        QLineEdit* company = field(view, QStringLiteral("company"));
        company->setFocus(Qt::MouseFocusReason);
        // Keeping the user's text depends on the field really having the focus, which needs an
        // active window and may take a few event loop turns.
        QTRY_VERIFY(company->hasFocus());
        QTest::keyClicks(company, QStringLiteral("Garage"));

        // Plays the pull: it starts from the record as typed so far, then changes the company
        // under the cursor and a city nobody is editing.
        PartyInfo seller = s.settings->seller();
        seller.company = QStringLiteral("Garage Durand SPRL");
        seller.city = QStringLiteral("Liège");
        s.settings->setSeller(seller);
        s.settings->setInvoicePattern(QStringLiteral("FA{AAAA}-{N:3}"));
        s.settings->setFooter(QStringLiteral("Payable à 30 jours."));
        s.settings->setPaymentTermsDays(45);
        QCOMPARE(field(view, QStringLiteral("city"))->text(), QStringLiteral("Liège"));
        QCOMPARE(field(*row(view, DocumentKind::invoice), QStringLiteral("pattern"))->text(),
            QStringLiteral("FA{AAAA}-{N:3}"));
        // The clock gives the year 2026, the start is 1 and {N:3} pads to three digits, hence
        // FA2026-001.
        QCOMPARE(row(view, DocumentKind::invoice)->findChild<QLabel*>(QStringLiteral("nextNumber"))->text(),
            QStringLiteral("FA2026-001"));
        QCOMPARE(view.findChild<QPlainTextEdit*>(QStringLiteral("footer"))->toPlainText(),
            QStringLiteral("Payable à 30 jours."));
        QCOMPARE(view.findChild<DayStepper*>(QStringLiteral("paymentTerms"))->labelText(),
            QStringLiteral("Échéance des factures : 45 jours"));
        QCOMPARE(company->text(), QStringLiteral("Garage"));

        // The field now reads "Garage !", but the user's change is just the added " !". Applied to
        // the record's "Garage Durand SPRL" it gives "Garage Durand SPRL !"; writing the whole
        // field would have lost the pulled name.
        QTest::keyClicks(company, QStringLiteral(" !"));
        QCOMPARE(s.settings->seller().company, QStringLiteral("Garage Durand SPRL !"));
        QCOMPARE(s.settings->seller().city, QStringLiteral("Liège"));
        // Leaving the field ends its protection, and it takes the record's text.
        field(view, QStringLiteral("city"))->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(company->text(), QStringLiteral("Garage Durand SPRL !"));
    }

    // The field that completes the seller stays where it is when the footer goes.
    void theFieldsStayWhenTheFooterGoes()
    {
        Setup s;
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Fills in everything but the IBAN, so that typing it is what makes the footer go.
        for (const auto& [name, text] : {std::pair{"company", "Garage Durand"}, std::pair{"street", "Rue Haute 1"},
                 std::pair{"city", "Liege"}, std::pair{"vatNumber", "BE0123456749"}})
            QTest::keyClicks(field(view, QString::fromLatin1(name)), QString::fromLatin1(text));
        QLineEdit* iban = field(view, QStringLiteral("iban"));
        // Lets pending layout work finish before the position is measured.
        QCoreApplication::processEvents();
        const QPoint before = iban->mapTo(&view, QPoint(0, 0));
        QVERIFY(!missingFooter(view).isEmpty());
        QTest::keyClicks(iban, QStringLiteral("BE68539007547034"));
        // Without this turn the layout might not have reacted yet, and the comparison would pass
        // without proving anything.
        QCoreApplication::processEvents();
        QCOMPARE(missingFooter(view), QString());
        QCOMPARE(iban->mapTo(&view, QPoint(0, 0)), before);
    }

    // The rows fix a step of 5 days and the bounds: 0 to 90 for payment terms, 5 to 180 for quote
    // validity. A step beyond a bound leaves the value there.
    void steppersStayInTheirBounds_data()
    {
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("up");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("label");
        QTest::newRow("terms down from 0")
            << "paymentTerms" << qint64(0) << false << qint64(0) << "Échéance des factures : 0 jours";
        QTest::newRow("terms up from 90")
            << "paymentTerms" << qint64(90) << true << qint64(90) << "Échéance des factures : 90 jours";
        QTest::newRow("terms up from 15")
            << "paymentTerms" << qint64(15) << true << qint64(20) << "Échéance des factures : 20 jours";
        // A stored value above the range comes back to the upper bound in one step: 120 goes to
        // 90, not to 115.
        QTest::newRow("terms of 120 stepped down")
            << "paymentTerms" << qint64(120) << false << qint64(90) << "Échéance des factures : 90 jours";
        QTest::newRow("validity down from 5")
            << "quoteValidity" << qint64(5) << false << qint64(5) << "Validité des devis : 5 jours";
        QTest::newRow("validity down from 30")
            << "quoteValidity" << qint64(30) << false << qint64(25) << "Validité des devis : 25 jours";
        QTest::newRow("validity up from 180")
            << "quoteValidity" << qint64(180) << true << qint64(180) << "Validité des devis : 180 jours";
    }

    void steppersStayInTheirBounds()
    {
        QFETCH(QString, stepper);
        QFETCH(qint64, stored);
        QFETCH(bool, up);
        QFETCH(qint64, expected);
        QFETCH(QString, label);
        Setup s;
        // One body serves both steppers; this flag selects the record field that is prepared and
        // then read back.
        const bool terms = stepper == QStringLiteral("paymentTerms");
        if (terms)
            s.settings->setPaymentTermsDays(stored);
        else
            s.settings->setQuoteValidityDays(stored);
        BillingSettingsDialog view(s.settings, s.environment());
        auto* control = view.findChild<DayStepper*>(stepper);
        QVERIFY(control);
        QTest::mouseClick(up ? control->upButton() : control->downButton(), Qt::LeftButton);
        QCOMPARE(terms ? s.settings->paymentTermsDays() : s.settings->quoteValidityDays(), expected);
        QCOMPARE(control->labelText(), label);
    }

    void pickersStoreTheRawValues()
    {
        Setup s;
        BillingSettingsDialog view(s.settings, s.environment());
        auto* mode = view.findChild<QComboBox*>(QStringLiteral("vatMode"));
        auto* rate = view.findChild<QComboBox*>(QStringLiteral("vatRate"));
        QCOMPARE(mode->currentText(), QStringLiteral("TVA belge"));
        QCOMPARE(rate->currentText(), QStringLiteral("21 %"));
        // Selecting an entry in code does not emit activated(), so the test emits it as a user's
        // choice would.
        emit mode->activated(mode->findText(QStringLiteral("Franchise des petites entreprises")));
        emit rate->activated(rate->findText(QStringLiteral("12 %")));
        QCOMPARE(s.settings->vatModeRaw(), QStringLiteral("franchise"));
        QCOMPARE(s.settings->defaultVatRate(), 12.0);
        // Emitting the signal does not move the combo box by itself, so index 1 shows that the
        // dialog updated it.
        QCOMPARE(mode->currentIndex(), 1);
    }

    // Values written by another computer or an older version are shown as they are and never rewritten by showing.
    void unknownValuesAreLeftAlone()
    {
        Setup s;
        s.auth.startLocal();
        // These four values lie outside what the controls offer or would store: an unlisted mode
        // and rate, terms above 90 and a start below 1.
        s.settings->setVatModeRaw(QStringLiteral("margin"));
        s.settings->setDefaultVatRate(5.5);
        s.settings->setPaymentTermsDays(120);
        s.settings->setQuoteStart(0);
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        // The record is checked after the counters have loaded, so a rewrite during that step
        // would be noticed too.
        QTRY_VERIFY(view.countersLoaded());
        // An index of -1 means no entry is selected, rather than a wrong one being presented as
        // the stored value.
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("vatMode"))->currentIndex(), -1);
        QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("vatRate"))->currentIndex(), -1);
        QCOMPARE(view.findChild<DayStepper*>(QStringLiteral("paymentTerms"))->labelText(),
            QStringLiteral("Échéance des factures : 120 jours"));
        QCOMPARE(s.settings->vatModeRaw(), QStringLiteral("margin"));
        QCOMPARE(s.settings->defaultVatRate(), 5.5);
        QCOMPARE(s.settings->paymentTermsDays(), qint64(120));
        // Typing 0 in the start field stores 1, as startFieldAndDefaultPattern() checks; merely
        // showing a stored 0 must keep it.
        QCOMPARE(s.settings->quoteStart(), qint64(0));
    }

    void doneClosesWhateverWasTyped()
    {
        Setup s;
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        QLineEdit* pattern = row(view, DocumentKind::invoice)->findChild<QLineEdit*>(QStringLiteral("pattern"));
        pattern->selectAll();
        QTest::keyClicks(pattern, QStringLiteral("F{MM}"));
        // {MM} alone would give every invoice of a month the same number. The dialog says so but
        // still stores the pattern, as the check after closing shows.
        QCOMPARE(row(view, DocumentKind::invoice)->findChild<QLabel*>(QStringLiteral("problem"))->text(),
            QStringLiteral("Le format doit contenir le compteur {N} (ou {N:4} pour 4 chiffres)."));
        auto* footer = view.findChild<QPlainTextEdit*>(QStringLiteral("footer"));
        footer->clear();
        QTest::keyClicks(footer, QStringLiteral("Payable a 15 jours"));
        // Return adds a line break to the footer text and must not close the dialog.
        QTest::keyClick(footer, Qt::Key_Return);
        QTest::keyClicks(footer, QStringLiteral("Merci"));

        QTest::mouseClick(view.doneButton(), Qt::LeftButton);
        QVERIFY(!view.isVisible());
        QCOMPARE(view.result(), int(QDialog::Accepted));
        QCOMPARE(s.settings->invoicePattern(), QStringLiteral("F{MM}"));
        QCOMPARE(s.settings->footer(), QStringLiteral("Payable a 15 jours\nMerci"));
        // The seller is still incomplete here, so missing fields do not hold the dialog open
        // either.
        QVERIFY(!s.settings->missingSellerFields().isEmpty());
    }

    void startFieldAndDefaultPattern_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("preview");
        // An empty field and a zero both store 1, the lowest start that can be typed.
        QTest::newRow("emptied") << "" << qint64(1) << "D2026-0001";
        QTest::newRow("zero") << "0" << qint64(1) << "D2026-0001";
        QTest::newRow("a hundred") << "100" << qint64(100) << "D2026-0100";
    }

    void startFieldAndDefaultPattern()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(QString, preview);
        Setup s;
        // Start and pattern begin away from the expected values, so a control that did nothing
        // would fail the checks.
        s.settings->setQuoteStart(7);
        s.settings->setQuotePattern(QStringLiteral("DEV-{N}"));
        BillingSettingsDialog view(s.settings, s.environment());
        QWidget* quote = row(view, DocumentKind::quote);
        QLineEdit* start = quote->findChild<IntField*>(QStringLiteral("start"))->lineEdit();
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());
        start->selectAll();
        QTest::keyClick(start, Qt::Key_Delete);
        // For the "emptied" row nothing is typed, and the deletion above is the whole edit.
        QTest::keyClicks(start, typed);
        // Read while the field still has the focus: the start is stored without leaving it.
        QCOMPARE(s.settings->quoteStart(), stored);

        QTest::mouseClick(quote->findChild<QPushButton*>(QStringLiteral("defaultPattern")), Qt::LeftButton);
        QCOMPARE(s.settings->quotePattern(), QStringLiteral("D{AAAA}-{N:4}"));
        // The button restores the pattern and leaves the start alone. With a start of 100,
        // D{AAAA}-{N:4} then previews D2026-0100.
        QCOMPARE(s.settings->quoteStart(), stored);
        QCOMPARE(quote->findChild<QLabel*>(QStringLiteral("nextNumber"))->text(), preview);
    }

    void localCountersFeedThePreview()
    {
        Setup s;
        s.auth.startLocal();
        s.f.server.setStrict(true);
        // The key joins the kind and the year, and the value is the last number given: 41 makes
        // the next invoice F2026-0042.
        s.settings->setLocalCounters({{QStringLiteral("invoice|2026"), 41}});
        BillingSettingsDialog view(s.settings, s.environment());
        // Before the counters are loaded the preview falls back on the start value, here 1.
        QCOMPARE(view.nextNumber(DocumentKind::invoice), QStringLiteral("F2026-0001"));
        view.show();
        QTRY_VERIFY(view.countersLoaded());
        QCOMPARE(row(view, DocumentKind::invoice)->findChild<QLabel*>(QStringLiteral("nextNumber"))->text(),
            QStringLiteral("F2026-0042"));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("numberingMode"))->text(),
            QStringLiteral("Mode local : les numéros sont attribués par cet ordinateur."));
        // Local mode must not contact the server, not even to read counters.
        QVERIFY(s.f.server.requests().isEmpty());
    }

    void theServerCountersOrTheOfflineLine()
    {
        Setup s;
        s.signIn();
        // Set after signIn(), which supplies the account id. A counter of 9 makes the next quote
        // D2026-0010.
        s.f.server.account(s.accountId)->counters = {{QStringLiteral("quote|2026"), 9}};
        {
            BillingSettingsDialog view(s.settings, s.environment());
            view.show();
            QTRY_VERIFY(view.countersLoaded());
            QCOMPARE(view.nextNumber(DocumentKind::quote), QStringLiteral("D2026-0010"));
            QVERIFY(!view.findChild<QLabel*>(QStringLiteral("countersError"))->isVisibleTo(&view));
            QCOMPARE(view.findChild<QLabel*>(QStringLiteral("numberingMode"))->text(),
                QStringLiteral("Les numéros sont attribués par le serveur au moment de la validation : la série "
                               "reste continue, sans trou ni doublon, même avec plusieurs ordinateurs."));
        }
        // Injected once the first dialog is gone, so the failure meets the second dialog's
        // request.
        s.f.server.inject("GET", QStringLiteral("/api/app/numbering"), FakeServer::Fault::status(500));
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        // Loading also counts as finished when the request fails.
        QTRY_VERIFY(view.countersLoaded());
        QCOMPARE(view.countersError(), std::optional<QString>(offline));
        QVERIFY(view.findChild<QLabel*>(QStringLiteral("countersError"))->isVisibleTo(&view));
        // The 9 read by the first dialog is not carried over: without counters the preview starts
        // again at 1.
        QCOMPARE(view.nextNumber(DocumentKind::quote), QStringLiteral("D2026-0001"));
        QCOMPARE(s.f.server.requests("GET", QStringLiteral("/api/app/numbering")).size(), 2);
    }

    // The sheet may be gone when the server answers: the answer is dropped.
    void closingBeforeTheAnswerChangesNothing()
    {
        Setup s;
        s.signIn();
        // Created with new so that it can be destroyed right after show(), before the event loop
        // runs again and an answer can be delivered.
        auto* early = new BillingSettingsDialog(s.settings, s.environment());
        early->show();
        delete early;
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        QTRY_VERIFY(view.countersLoaded());
        // One request comes from each dialog, the deleted one included. The wait allows for a
        // request that reaches the server late.
        QTRY_COMPARE(s.f.server.requests("GET", QStringLiteral("/api/app/numbering")).size(), 2);
        // The dropped answer must not appear as an error in the dialog opened after it.
        QCOMPARE(view.countersError(), std::nullopt);
    }

    void screenshot()
    {
        Setup s;
        s.auth.startLocal();
        s.settings->setLocalCounters({{QStringLiteral("invoice|2026"), 41}});
        BillingSettingsDialog view(s.settings, s.environment());
        view.show();
        // Waiting here puts the loaded counter, and so F2026-0042, in the picture.
        QTRY_VERIFY(view.countersLoaded());
        const QImage image = view.grab().toImage();
        QVERIFY(!image.isNull());
        // The image is written for a person to look at; the test checks that it could be saved and
        // compares no pixels.
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("billing"))).filePath("settings.png")));
    }
};

QTEST_MAIN(TestBillingSettingsDialog)
#include "tst_BillingSettingsDialog.moc"
