#include "../billing/EditorHarness.h"
#include "../kit/AmountTyping.h"
#include "TestPaths.h"

#include "account/AuthStore.h"
#include "accounting/ExpenseEditor.h"
#include "accounting/ReceiptReading.h"
#include "environment/AppServices.h"
#include "kit/AppStyle.h"
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "library/FileStore.h"
#include "model/Expense.h"
#include "model/PendingDeletion.h"
#include "platform/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString readPath = QStringLiteral("/api/app/expenses/read");
const QByteArray pdf = QByteArrayLiteral("%PDF-1.7\nfacture pneus\n%%EOF\n");

// The form as the accounting screen opens it, over the document editor's library, session, panels and desktop,
// with one expense the user has started.
struct Harness : EditorHarness {
    std::shared_ptr<Expense> expense = std::make_shared<Expense>();

    explicit Harness(bool inAccount) : EditorHarness(inAccount ? Mode::account : Mode::local)
    {
        expense->setDate(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
        f->context->insert(expense);
    }

    // A form that deletes itself when it closes, as the screen opens it.
    QPointer<ExpenseEditor> open()
    {
        auto* form = new ExpenseEditor(environment(), f->context.get(), expense);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return form;
    }

    QString source(const QString& name, const QByteArray& content = pdf)
    {
        const QString path = f->dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    void attach(const QString& name = QStringLiteral("pneus-mars.pdf"))
    {
        QVERIFY(FileStore::attachReceipt(source(name), *expense, FileStore::filesFolder(*f->context)));
    }

    QString receiptFolder() const
    {
        return QDir(FileStore::filesFolder(*f->context)).filePath(QStringLiteral("depenses/") + expense->uuid());
    }

    FakeServer::Account& server() { return *account.server.account(accountId); }
};

// The rows of a test run once signed in to an account and once in the local mode.
void modeRows()
{
    QTest::addColumn<bool>("inAccount");
    QTest::newRow("account") << true;
    QTest::newRow("local mode") << false;
}

template <typename T> T* child(QWidget* form, const QString& name)
{
    auto* found = form->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

QLineEdit* amountLine(QWidget* form, const QString& name)
{
    return child<EuroField>(form, name)->lineEdit();
}

void typeAmount(QWidget* form, const QString& name, const QString& text)
{
    QLineEdit* line = amountLine(form, name);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
}

void confirmDeletion(ExpenseEditor* form)
{
    child<QPushButton>(form, QStringLiteral("deleteExpense"))->click();
    QTRY_VERIFY(form->deletionDialog());
    form->deletionDialog()->findChild<QPushButton*>(QStringLiteral("confirmDeletion"))->click();
}

void pressRead(ExpenseEditor* form)
{
    child<QPushButton>(form, QStringLiteral("readReceipt"))->click();
}

} // namespace

class TestExpenseEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Typing an amount writes the record at once, the VAT follows the net amount and the rate, the total follows
    // both; a rate or category that is no option is shown as no choice and never rewritten.
    void amountsAreWrittenAsTheyAreTyped()
    {
        Harness h(false);
        h.expense->setCategoryRaw(QStringLiteral("carburant"));
        h.expense->setVatRate(5.5);
        h.expense->setVatCents(123);
        h.expense->setDeductiblePercent(75);
        QPointer<ExpenseEditor> form = h.open();
        QCOMPARE(child<QComboBox>(form, QStringLiteral("category"))->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(form, QStringLiteral("vatRate"))->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(form, QStringLiteral("deductiblePercent"))->currentIndex(), -1);
        QCOMPARE(h.expense->categoryRaw(), QStringLiteral("carburant"));
        QCOMPARE(h.expense->vatRate(), 5.5);
        QCOMPARE(h.expense->vatCents(), qint64(123));

        auto* rate = child<QComboBox>(form, QStringLiteral("vatRate"));
        rate->setCurrentIndex(0);
        emit rate->activated(0);
        QCOMPARE(h.expense->vatRate(), 21.0);

        typeAmount(form, QStringLiteral("netCents"), QStringLiteral("10,50"));
        QCOMPARE(h.expense->netCents(), qint64(1050));
        QCOMPARE(h.expense->vatCents(), qint64(221));
        QCOMPARE(amountLine(form, QStringLiteral("vatCents"))->text(), QStringLiteral("2,21"));
        QCOMPARE(child<QLabel>(form, QStringLiteral("total"))->text(), Money::format(1271));

        typeAmount(form, QStringLiteral("vatCents"), QStringLiteral("2"));
        QCOMPARE(h.expense->vatCents(), qint64(200));
        emit rate->activated(2);
        QCOMPARE(h.expense->vatRate(), 6.0);
        QCOMPARE(h.expense->vatCents(), qint64(63));

        auto* category = child<QComboBox>(form, QStringLiteral("category"));
        emit category->activated(0);
        QCOMPARE(h.expense->categoryRaw(), QStringLiteral("goods"));
        QCOMPARE(category->currentIndex(), 0);
        QCOMPARE(h.expense->paidDate(), std::nullopt);
        delete form;
    }

    // An absurd amount is refused: the record keeps its amount, the text stays with a note that tells why, and the
    // field shows the stored amount again once it is left.
    void anAbsurdAmountIsRefused()
    {
        Harness h(false);
        h.expense->setNetCents(1050);
        h.expense->setVatCents(221);
        QPointer<ExpenseEditor> form = h.open();
        auto* field = child<EuroField>(form, QStringLiteral("netCents"));
        QLineEdit* net = field->lineEdit();
        net->setFocus();
        QTRY_VERIFY(net->hasFocus());
        net->setText(QStringLiteral("100000000000000000"));
        QCOMPARE(h.expense->netCents(), qint64(1050));
        QCOMPARE(h.expense->vatCents(), qint64(221));
        QCOMPARE(net->text(), QStringLiteral("100000000000000000"));
        QVERIFY(field->note()->isVisible());
        child<QLineEdit>(form, QStringLiteral("supplier"))->setFocus();
        QTRY_COMPARE(net->text(), QStringLiteral("10,50"));
        delete form;
    }

    // The net amount and the VAT read what is typed as every amount field does.
    void typedAmounts_data()
    {
        AmountTyping::rows(NumericEntry::amountLimitCents, 0, {QStringLiteral("netCents"), QStringLiteral("vatCents")});
    }

    void typedAmounts()
    {
        QFETCH(QString, field);
        Harness h(false);
        h.expense->setNetCents(AmountTyping::startCents);
        h.expense->setVatCents(AmountTyping::startCents);
        QPointer<ExpenseEditor> form = h.open();
        const Expense& expense = *h.expense;
        AmountTyping::typeAndLeave(child<EuroField>(form, field), child<QLineEdit>(form, QStringLiteral("supplier")),
            [&]() -> std::optional<qint64> { return field == u"netCents" ? expense.netCents() : expense.vatCents(); });
        delete form;
    }

    // The date picker moves the day and keeps the time of day; the paid toggle names its state and leaves the
    // payment date alone; the texts are written as typed.
    void datesTogglesAndTexts()
    {
        Harness h(false);
        QPointer<ExpenseEditor> form = h.open();
        child<QDateEdit>(form, QStringLiteral("date"))->setDate(QDate(2026, 3, 12));
        QCOMPARE(h.expense->date(), QDateTime(QDate(2026, 3, 12), QTime(14, 30)));

        auto* paid = child<QCheckBox>(form, QStringLiteral("paid"));
        QCOMPARE(paid->text(), QStringLiteral("Payée"));
        paid->click();
        QVERIFY(!h.expense->paid());
        QCOMPARE(paid->text(), QStringLiteral("À payer"));
        QCOMPARE(h.expense->paidDate(), std::nullopt);

        QTest::keyClicks(child<QLineEdit>(form, QStringLiteral("supplier")), QStringLiteral("Wurth"));
        QCOMPARE(h.expense->supplier(), QStringLiteral("Wurth"));
        child<QCheckBox>(form, QStringLiteral("isCredit"))->click();
        QVERIFY(h.expense->isCredit());

        // A change made elsewhere shows in the form.
        h.expense->setReference(QStringLiteral("F-77"));
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("reference"))->text(), QStringLiteral("F-77"));
        delete form;
    }

    // A change from elsewhere (a pull) shows at once in the fields the user is not in; the field being typed in keeps
    // the user's text, writes only the user's change, and shows the expense once left.
    void theFieldBeingTypedInKeepsTheUsersText()
    {
        Harness h(false);
        QPointer<ExpenseEditor> form = h.open();
        QApplication::setActiveWindow(form);
        auto* supplier = child<QLineEdit>(form, QStringLiteral("supplier"));
        auto* details = child<QLineEdit>(form, QStringLiteral("details"));
        auto* date = child<QDateEdit>(form, QStringLiteral("date"));
        supplier->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(supplier->hasFocus());
        QTest::keyClicks(supplier, QStringLiteral("Wurth"));

        h.expense->setSupplier(QStringLiteral("Würth Belgique"));
        h.expense->setDetails(QStringLiteral("Consommables"));
        h.expense->setDate(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        QCOMPARE(supplier->text(), QStringLiteral("Wurth"));
        QCOMPARE(details->text(), QStringLiteral("Consommables"));
        QCOMPARE(date->date(), QDate(2026, 3, 11));
        QTest::keyClicks(supplier, QStringLiteral(" SA"));
        QCOMPARE(h.expense->supplier(), QStringLiteral("Würth Belgique SA"));
        QCOMPARE(h.expense->details(), QStringLiteral("Consommables"));

        date->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(date->hasFocus());
        QCOMPARE(supplier->text(), QStringLiteral("Würth Belgique SA"));
        h.expense->setDate(QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        QCOMPARE(date->date(), QDate(2026, 3, 11));
        details->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(details->hasFocus());
        QCOMPARE(date->date(), QDate(2026, 3, 12));
        QCOMPARE(h.expense->date(), QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        delete form;
    }

    // Attaching names the supplier after the file when it has none; a file that cannot be attached leaves the
    // earlier receipt in place and says why.
    void attachingAReceipt()
    {
        Harness h(false);
        QPointer<ExpenseEditor> form = h.open();
        QVERIFY(child<QPushButton>(form, QStringLiteral("attachReceipt"))->isVisibleTo(form));
        h.panels.answerOpen({h.source(QStringLiteral("pneus-mars.pdf"))});
        child<QPushButton>(form, QStringLiteral("attachReceipt"))->click();
        QTRY_VERIFY(h.expense->hasReceipt());
        QCOMPARE(h.panels.openRequests().last().confirmLabel, QStringLiteral("Joindre"));
        QCOMPARE(h.panels.openRequests().last().fileTypes,
            (QList{Panels::FileType::pdf, Panels::FileType::images, Panels::FileType::xml}));
        QVERIFY(!h.panels.openRequests().last().allowsMultiple);
        QCOMPARE(h.expense->supplier(), QStringLiteral("pneus-mars"));
        QCOMPARE(h.expense->receiptName(), QStringLiteral("pneus-mars.pdf"));
        QCOMPARE(child<QLabel>(form, QStringLiteral("receiptName"))->text(), QStringLiteral("pneus-mars.pdf"));
        QVERIFY(!child<QPushButton>(form, QStringLiteral("attachReceipt"))->isVisibleTo(form));

        const QString digest = h.expense->receiptSha256();
        h.panels.answerOpen({h.f->dir.filePath(QStringLiteral("absent.pdf"))});
        child<QPushButton>(form, QStringLiteral("replaceReceipt"))->click();
        QTRY_VERIFY(child<QLabel>(form, QStringLiteral("errorLine"))->isVisibleTo(form));
        QVERIFY(!child<QLabel>(form, QStringLiteral("errorLine"))->text().isEmpty());
        QCOMPARE(h.expense->receiptSha256(), digest);
        QCOMPARE(h.expense->receiptName(), QStringLiteral("pneus-mars.pdf"));
        QVERIFY(QFile::exists(QDir(h.receiptFolder()).filePath(QStringLiteral("pneus-mars.pdf"))));

        child<QPushButton>(form, QStringLiteral("openReceipt"))->click();
        QCOMPARE(
            h.workspace.openedFiles, QStringList{QDir(h.receiptFolder()).filePath(QStringLiteral("pneus-mars.pdf"))});

        h.panels.answerOpen({h.source(QStringLiteral("autre.pdf"))});
        h.expense->setSupplier(QStringLiteral("Michelin"));
        child<QPushButton>(form, QStringLiteral("replaceReceipt"))->click();
        QTRY_COMPARE(h.expense->receiptName(), QStringLiteral("autre.pdf"));
        QCOMPARE(h.expense->supplier(), QStringLiteral("Michelin"));
        delete form;
    }

    // Without a signed-in session and its token the reading says so and sends nothing.
    void readingNeedsASignedInAccount_data()
    {
        modeRows(); // signed in, the token is missing
    }

    void readingNeedsASignedInAccount()
    {
        QFETCH(bool, inAccount);
        Harness h(inAccount);
        h.account.secrets.set(QStringLiteral("token"), QString());
        h.attach();
        h.account.server.setStrict(true);
        QPointer<ExpenseEditor> form = h.open();
        pressRead(form);
        QTRY_COMPARE(form->errorMessage(), std::optional<QString>(ReceiptReading::signInRequired()));
        QCOMPARE(child<QLabel>(form, QStringLiteral("errorLine"))->text(), ReceiptReading::signInRequired());
        QVERIFY(h.account.server.requests().isEmpty());
        QVERIFY(!form->isReading());
        delete form;
    }

    // A reading fills the form, shows where the values came from with the warnings, and highlights the uncertain
    // rows; "Retirer" hides the result and clears the highlights with it, and so does another file.
    void aReadingFillsTheForm()
    {
        Harness h(true);
        auto earlier = std::make_shared<Expense>();
        earlier->setDate(QDateTime(QDate(2026, 2, 3), QTime(9, 0)));
        earlier->setSupplier(QStringLiteral("Pièces Auto SA"));
        earlier->setReference(QStringLiteral("F-2026-118"));
        h.f->context->insert(earlier);
        QJsonObject reading = h.server().invoiceReading;
        reading.insert(
            QStringLiteral("warnings"), QJsonArray{"Le total TVAC ne correspond pas à la somme des lignes."});
        reading.insert(QStringLiteral("uncertain"), QJsonArray{"grossAmount", "date"});
        h.server().invoiceReading = reading;
        h.attach();
        QPointer<ExpenseEditor> form = h.open();
        QVERIFY(!child<QWidget>(form, QStringLiteral("readingResult"))->isVisibleTo(form));

        h.account.server.inject("POST", readPath, FakeServer::Fault::hold());
        pressRead(form);
        QTRY_COMPARE(h.account.server.heldCount(), 1);
        QVERIFY(form->isReading());
        QVERIFY(!child<QPushButton>(form, QStringLiteral("readReceipt"))->isEnabled());
        QCOMPARE(child<QPushButton>(form, QStringLiteral("readReceipt"))->text(), QStringLiteral("Lecture…"));
        h.account.server.releaseHeld();
        QTRY_VERIFY(!form->isReading());

        QCOMPARE(h.account.server.lastRequest().body, pdf);
        QCOMPARE(h.expense->supplier(), QStringLiteral("Pièces Auto SA"));
        QCOMPARE(h.expense->netCents(), qint64(10000));
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("supplier"))->text(), QStringLiteral("Pièces Auto SA"));
        QCOMPARE(child<QLabel>(form, QStringLiteral("total"))->text(), Money::format(12100));
        QVERIFY(child<QWidget>(form, QStringLiteral("readingResult"))->isVisibleTo(form));
        QCOMPARE(child<QLabel>(form, QStringLiteral("readingSourceText"))->text(),
            QStringLiteral("Lue par l’IA (Google Gemini) : vérifiez les montants — champs incertains en orange."));
        QStringList notes;
        for (QLabel* note : form->findChildren<QLabel*>(QStringLiteral("readingNoteText")))
            notes.append(note->text());
        QCOMPARE(notes,
            QStringList({QStringLiteral("Attention : cette facture semble déjà encodée (dépense du 3 févr. 2026)."),
                QStringLiteral("Le total TVAC ne correspond pas à la somme des lignes.")}));
        QCOMPARE(form->flag(QStringLiteral("netCents")), Theme::accent());
        QCOMPARE(form->flag(QStringLiteral("date")), Theme::accent());
        QCOMPARE(form->flag(QStringLiteral("vatCents")), QColor(Qt::transparent));
        QVERIFY(child<QPushButton>(form, QStringLiteral("readReceipt"))->isEnabled());

        QTest::qWait(50); // lets the new lines show and the sections take their height
        QVERIFY(form->grab().toImage().save(
            QDir(TestPaths::outputDir(QStringLiteral("accounting"))).filePath(QStringLiteral("expense-form.png"))));

        child<QPushButton>(form, QStringLiteral("removeReceipt"))->click();
        QVERIFY(!h.expense->hasReceipt());
        QVERIFY(!QFileInfo::exists(h.receiptFolder()));
        QVERIFY(!child<QWidget>(form, QStringLiteral("readingResult"))->isVisibleTo(form));
        QCOMPARE(form->flag(QStringLiteral("netCents")), QColor(Qt::transparent));
        QCOMPARE(form->flag(QStringLiteral("date")), QColor(Qt::transparent));
        QVERIFY(form->readNotes().isEmpty());

        // Another file, read, then replaced by a third: the highlights go with the file read.
        h.panels.answerOpen({h.source(QStringLiteral("autre.pdf"))});
        child<QPushButton>(form, QStringLiteral("attachReceipt"))->click();
        QTRY_VERIFY(h.expense->hasReceipt());
        pressRead(form);
        QTRY_COMPARE(form->flag(QStringLiteral("netCents")), Theme::accent());
        h.panels.answerOpen({h.source(QStringLiteral("troisième.pdf"))});
        child<QPushButton>(form, QStringLiteral("replaceReceipt"))->click();
        QTRY_COMPARE(h.expense->receiptName(), QStringLiteral("troisième.pdf"));
        QCOMPARE(form->flag(QStringLiteral("netCents")), QColor(Qt::transparent));
        delete form;
    }

    // A receipt whose stored file is gone, or is a folder, cannot be read: the form says so in its error line and
    // sends nothing.
    void anUnreadableReceiptShowsItsFileError_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing") << false;
        QTest::newRow("folder") << true;
    }

    void anUnreadableReceiptShowsItsFileError()
    {
        QFETCH(bool, folder);
        Harness h(true);
        h.attach(QStringLiteral("ticket.pdf"));
        const QString stored = QDir(h.receiptFolder()).filePath(QStringLiteral("ticket.pdf"));
        QVERIFY(QFile::remove(stored));
        if (folder)
            QVERIFY(QDir().mkpath(stored));
        QPointer<ExpenseEditor> form = h.open();
        QVERIFY(!child<QLabel>(form, QStringLiteral("errorLine"))->isVisibleTo(form));
        pressRead(form);
        QTRY_VERIFY(child<QLabel>(form, QStringLiteral("errorLine"))->isVisibleTo(form));
        QCOMPARE(child<QLabel>(form, QStringLiteral("errorLine"))->text(),
            QStringLiteral("Impossible de lire le fichier «\u00A0ticket.pdf\u00A0»."));
        QVERIFY(!form->isReading());
        QVERIFY(h.account.server.requests("POST", readPath).isEmpty());
        delete form;
    }

    // A server error is shown under the receipt and changes nothing.
    void aFailedReadingShowsItsError()
    {
        Harness h(true);
        h.attach();
        h.expense->setSupplier(QStringLiteral("Würth"));
        h.account.server.inject("POST", readPath, FakeServer::Fault::status(500));
        QPointer<ExpenseEditor> form = h.open();
        pressRead(form);
        QTRY_VERIFY(!form->isReading());
        QCOMPARE(child<QLabel>(form, QStringLiteral("errorLine"))->text(), QStringLiteral("Erreur du serveur (500)."));
        QCOMPARE(h.expense->supplier(), QStringLiteral("Würth"));
        QVERIFY(!form->readSource());
        delete form;
    }

    // A form that goes away while its reading waits is never touched. Closed, its expense still takes the late
    // answer; deleted from the form, the expense is left as it was.
    void theFormGoesAwayWhileItsReadingWaits_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("expense deleted") << true;
    }

    void theFormGoesAwayWhileItsReadingWaits()
    {
        QFETCH(bool, deleted);
        Harness h(true);
        h.attach();
        h.account.server.inject("POST", readPath, FakeServer::Fault::hold());
        QPointer<ExpenseEditor> form = h.open();
        pressRead(form);
        QTRY_COMPARE(h.account.server.heldCount(), 1);
        if (deleted)
            confirmDeletion(form);
        else
            form->close();
        QTRY_VERIFY(!form);
        QCOMPARE(h.expense->isDeleted(), deleted);
        h.account.server.releaseHeld();
        if (!deleted) {
            QTRY_COMPARE(h.expense->supplier(), QStringLiteral("Pièces Auto SA"));
            return;
        }
        QTest::qWait(200);
        QVERIFY(h.expense->supplier().isEmpty());
        QCOMPARE(h.expense->netCents(), qint64(0));
    }

    // The deletion leaves a tombstone for the synchronisation in an account, none in the local mode; the receipt's
    // folder goes in both. Cancelling keeps everything.
    void deletion_data() { modeRows(); }

    void deletion()
    {
        QFETCH(bool, inAccount);
        Harness h(inAccount);
        h.attach();
        QVERIFY(QFileInfo::exists(h.receiptFolder()));
        QPointer<ExpenseEditor> form = h.open();

        child<QPushButton>(form, QStringLiteral("deleteExpense"))->click();
        QTRY_VERIFY(form->deletionDialog());
        QMessageBox* dialog = form->deletionDialog();
        QCOMPARE(dialog->text(), QStringLiteral("Supprimer cette dépense ?"));
        QCOMPARE(dialog->informativeText(), QStringLiteral("La dépense et son justificatif seront supprimés."));
        QCOMPARE(dialog->defaultButton()->text(), QStringLiteral("Annuler"));
        dialog->reject();
        QTRY_VERIFY(!form->deletionDialog());
        QVERIFY(form && form->isVisible());
        QVERIFY(!h.expense->isDeleted());

        confirmDeletion(form);
        QTRY_VERIFY(!form);
        QVERIFY(h.expense->isDeleted());
        QVERIFY(!QFileInfo::exists(h.receiptFolder()));
        QVERIFY(!h.f->context->hasChanges());
        const auto tombstones = h.f->context->fetch<PendingDeletion>();
        if (inAccount) {
            QCOMPARE(tombstones.size(), 1);
            QCOMPARE(tombstones.first()->kind(), QStringLiteral("expense"));
            QCOMPARE(tombstones.first()->uuid(), h.expense->uuid());
        } else {
            QVERIFY(tombstones.isEmpty());
        }
    }

    // An expense deleted elsewhere closes its form; another expense deleted leaves it open.
    void expenseDeletedElsewhere()
    {
        Harness h(false);
        QPointer<ExpenseEditor> form = h.open();
        auto other = std::make_shared<Expense>();
        h.f->context->insert(other);
        h.f->context->remove(other);
        QVERIFY(h.f->context->save());
        QTest::qWait(20);
        QVERIFY(form && form->isVisible());

        h.f->context->remove(h.expense);
        QVERIFY(h.f->context->save());
        QTRY_VERIFY(!form);
    }

    // "Terminé" saves and closes.
    void doneSavesAndCloses()
    {
        Harness h(false);
        QPointer<ExpenseEditor> form = h.open();
        QTest::keyClicks(child<QLineEdit>(form, QStringLiteral("supplier")), QStringLiteral("Total"));
        QVERIFY(h.f->context->hasChanges());
        child<QPushButton>(form, QStringLiteral("done"))->click();
        QTRY_VERIFY(!form);
        QVERIFY(!h.f->context->hasChanges());
    }
};

QTEST_MAIN(TestExpenseEditor)
#include "tst_ExpenseEditor.moc"
