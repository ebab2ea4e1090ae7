#include "../../core/billing/BillingFixture.h"
#include "PaintedTexts.h"
#include "ShellHarness.h"

#include "accounting/AccountingExportSheet.h"
#include "accounting/AccountingView.h"
#include "accounting/SegmentedPicker.h"
#include "billing/BillingService.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentActionsRow.h"
#include "billing/DocumentDetailView.h"
#include "billing/DocumentSheet.h"
#include "environment/DialogPanels.h"
#include "environment/Navigator.h"
#include "kit/Announcement.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "shell/AccountScope.h"
#include "shell/SidebarFooter.h"
#include "shell/SyncStatusRow.h"
#include "sync/SyncEngine.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window as large as the screen the test runs on: 1024 × 600 or 1366 × 768.
QSize screenSize()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// Waits for what a step brings, generously: the sanitized build on a busy machine is slow.
bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 20000);
}

bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// What a screen reader reads of a control: its role, its name, and whether it is checked.
struct Heard {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool checked = false;
};

Heard hear(QAccessibleInterface* reading)
{
    if (!reading)
        return {};
    return {reading->role(), reading->text(QAccessible::Name), bool(reading->state().checked)};
}

Heard hear(QWidget* widget)
{
    return hear(widget ? QAccessible::queryAccessibleInterface(widget) : nullptr);
}

// The control that holds the keyboard.
Heard hearFocused()
{
    return hear(QApplication::focusWidget());
}

// What the program announced meanwhile, as a screen reader would tell it.
struct Announced {
    QStringList texts;
    Announced()
    {
        Announcement::listen([this](const QString& text) { texts.append(text); });
    }
    ~Announced() { Announcement::listen({}); }
};

// The account's desk: a signed-in scope whose runs tried again after a refusal wait for the test.
struct SignedIn {
    ShellHarness shell;
    FakeServer::Account& server = shell.h.addAccount();
    std::unique_ptr<AccountScope> scope;

    SignedIn()
    {
        shell.h.keepSession(server);
        // Signed in as the program starts on a kept session: the footer shows the account's row and its menu.
        bool restored = false;
        auto restore = [&]() -> QCoro::Task<void> {
            co_await shell.h.auth.restore();
            restored = true;
        };
        auto task = restore();
        if (!waitFor([&] { return restored; }))
            qWarning("the kept session was not restored");
        ProUser user;
        user.id = server.id;
        user.email = server.email;
        user.company = QStringLiteral("Garage Durand");
        // A run tried again after a refusal, and a check of the head, come only when a test asks: here they wait hours.
        AppServices environment = shell.environment();
        environment.syncTimeScale = 1000;
        scope = std::make_unique<AccountScope>(environment, user);
        scope->resize(screenSize());
        scope->show();
    }
    ~SignedIn() { scope.reset(); }

    SyncEngine& engine() const { return *scope->syncEngine(); }
    SidebarFooter* footer() const { return scope->contentView()->footer(); }
    SyncStatusRow* row() const { return footer()->syncRow(); }
};

// The program's panels, over a window made after the services that hand them out.
struct OverTheWindow final : Panels {
    std::unique_ptr<DialogPanels> shown;

    // Awaited apart from the return: GCC 12 destroys a conditional's awaited result twice.
    QCoro::Task<std::optional<QString>> save(SaveRequest request) override
    {
        std::optional<QString> chosen;
        if (shown)
            chosen = co_await shown->save(std::move(request));
        co_return chosen;
    }
    QCoro::Task<QStringList> open(OpenRequest request) override
    {
        QStringList chosen;
        if (shown)
            chosen = co_await shown->open(std::move(request));
        co_return chosen;
    }
};

// The local desk of a workshop: a client with an issued invoice of 544,50 € and the main window at the screen's
// size, active.
struct Local {
    ShellHarness shell;
    std::shared_ptr<Client> client;
    std::shared_ptr<BillingDocument> invoice;
    AppServices environment;

    Local()
    {
        shell.h.auth.startLocal();
        client = std::make_shared<Client>();
        client->setFirstName(QStringLiteral("Nadia"));
        client->setLastName(QStringLiteral("Petit"));
        client->setCompany(QStringLiteral("Garage Petit SRL"));
        client->setStreet(QStringLiteral("Rue Haute 4"));
        client->setPostalCode(QStringLiteral("1000"));
        client->setCity(QStringLiteral("Bruxelles"));
        shell.context->insert(client);
        invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        invoice->setLines({BillingFixture::line(45000)});
        shell.context->insert(invoice);
        invoice->setClient(client);
        invoice->setNumber(QStringLiteral("F2026-0042"));
        invoice->setCounter(42);
        invoice->setPeriod(QStringLiteral("2026"));
        invoice->setIssueDate(QDate(2026, 3, 2).startOfDay());
        invoice->setDueDate(QDate(2026, 3, 16).startOfDay());
        invoice->setStatus(DocumentStatus::issued);
        invoice->setBuyer(invoice->buyerInfo());
        environment = shell.environment();
    }

    ~Local() { shell.view.reset(); }

    // The program's own file panels over the window in place of the answered ones: a person chooses in them.
    void withFilePanels() { environment.panels = &filePanels; }

    OverTheWindow filePanels;

    ModelContext& context() const { return *shell.context; }

    void completeSeller() const
    {
        PartyInfo seller;
        seller.company = QStringLiteral("Atelier Delvaux SRL");
        seller.street = QStringLiteral("Rue de l’Industrie 14");
        seller.postalCode = QStringLiteral("4000");
        seller.city = QStringLiteral("Liège");
        seller.vatNumber = QStringLiteral("BE0123456749");
        seller.iban = QStringLiteral("BE68539007547034");
        BillingSettings::current(context(), std::nullopt)->setSeller(seller);
    }

    ContentView& show()
    {
        shell.view = std::make_unique<ContentView>(environment, shell.context);
        shell.view->resize(screenSize());
        shell.view->show();
        if (!QTest::qWaitForWindowExposed(shell.view.get()) || !activate(shell.view.get()))
            qWarning("window not active");
        settle();
        return *shell.view;
    }

    ContentView& view() const { return *shell.view; }

    // The document in the billing pane beside its list.
    DocumentDetailView* openInBilling(const std::shared_ptr<BillingDocument>& document)
    {
        view().navigator()->open(document);
        settle();
        return view().detail()->findChild<DocumentDetailView*>();
    }

    AccountingView* accounting()
    {
        view().setSection(AppSection::accounting);
        settle();
        return qobject_cast<AccountingView*>(view().detail());
    }
};

// Everything a scene may set up; what it set up lives until the row's checks are over.
struct Stage {
    std::unique_ptr<SignedIn> signedIn;
    std::unique_ptr<Local> local;

    SignedIn& signIn()
    {
        signedIn = std::make_unique<SignedIn>();
        if (!QTest::qWaitForWindowExposed(signedIn->scope.get()) || !activate(signedIn->scope.get()))
            qWarning("window not active");
        return *signedIn;
    }

    Local& workshop()
    {
        local = std::make_unique<Local>();
        return *local;
    }
};

// A scene acts as a person does with the keyboard, checks what it must on the way, and ends with what is read where
// the work goes on: the control that holds the keyboard, or what the scene reads itself (a list's current row).
using Scene = std::function<Heard(Stage&)>;

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing holds the keyboard");
    QTest::keyClick(focused, key, modifiers);
    settle();
}

QAbstractButton* action(DocumentDetailView* editor, DocumentActions::Item item)
{
    return editor ? editor->findChild<QAbstractButton*>(DocumentActionsRow::objectName(item)) : nullptr;
}

// Answers the question that opens over the window with Return, as its default button.
void confirmWithReturn()
{
    QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    press(Qt::Key_Return);
}

// 1. The sync row: read by its title and subtitle, and reached by Tab between the full backup and the account menu.
Heard syncRowInTabOrder(Stage& stage)
{
    SignedIn& s = stage.signIn();
    if (!waitFor([&] { return s.engine().status() == SyncEngine::Status::idle() && s.engine().lastSync(); }))
        return {};
    auto* backup = s.footer()->findChild<QAbstractButton*>(QStringLiteral("backupButton"));
    auto* menu = s.footer()->findChild<QToolButton*>(QStringLiteral("accountMenuButton"));
    if (!backup || !menu || !s.row())
        return {};
    backup->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    if (QApplication::focusWidget() != s.row())
        return hearFocused();
    press(Qt::Key_Tab);
    if (QApplication::focusWidget() != menu)
        return hearFocused();
    press(Qt::Key_Backtab);
    return hearFocused();
}

// 2. Space on the sync row: the keyboard stays on it while it runs, and it is read as running.
Heard spaceOnTheSyncRow(Stage& stage)
{
    SignedIn& s = stage.signIn();
    if (!waitFor([&] { return s.engine().status() == SyncEngine::Status::idle(); }))
        return {};
    s.shell.h.f.server.inject("GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::hold());
    s.row()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    if (!waitFor([&] { return s.shell.h.f.server.heldCount() == 1; }))
        return {};
    const Heard whileRunning = hearFocused();
    s.shell.h.f.server.releaseHeld();
    if (!waitFor([&] { return !s.row()->isSyncing(); }))
        return {};
    return whileRunning;
}

// 3. The next try after a refusal: the row's second line holds the whole sentence, on as many lines as it needs.
Heard nextTryReadWhole(Stage& stage)
{
    SignedIn& s = stage.signIn();
    if (!waitFor([&] { return s.engine().status() == SyncEngine::Status::idle(); }))
        return {};
    s.shell.h.f.server.inject(
        "GET", QStringLiteral("/api/app/sync"), FakeServer::Fault::status(500, R"({"error":"Maintenance en cours."})"));
    s.engine().sync();
    if (!waitFor([&] { return s.row()->subtitleText().contains(QStringLiteral("Nouvel essai")); }))
        return {};
    settle();
    auto* subtitle = s.row()->findChild<QLabel*>(QStringLiteral("syncSubtitle"));
    const QRect needed = subtitle->fontMetrics().boundingRect(
        QRect(0, 0, subtitle->contentsRect().width(), 10000), Qt::TextWordWrap, subtitle->text());
    const bool whole = subtitle->isVisible() && needed.width() <= subtitle->contentsRect().width()
        && needed.height() <= subtitle->contentsRect().height()
        && s.row()->mapTo(s.scope.get(), QPoint(0, s.row()->height())).y() <= s.scope->height();
    if (!whole) {
        qWarning() << "needs" << needed << "has" << subtitle->contentsRect() << "row" << s.row()->geometry();
        return {};
    }
    s.row()->setFocus(Qt::TabFocusReason);
    return hearFocused();
}

// 4. "Note de crédit" in an invoice's sheet: the credit note's draft takes the keyboard on its first field, and
// Tab goes on inside the draft.
Heard creditNoteFromTheSheet(Stage& stage)
{
    Local& w = stage.workshop();
    w.completeSeller();
    w.show();
    w.view().navigator()->open(w.client);
    settle();
    QAbstractButton* row = nullptr;
    for (QAbstractButton* button : w.view().detail()->findChildren<QAbstractButton*>(QStringLiteral("documentRow")))
        if (button->isVisible())
            row = button;
    if (!row)
        return {};
    emit row->clicked();
    settle();
    auto* sheet = w.view().detail()->findChild<DocumentSheet*>();
    if (!sheet || !QTest::qWaitForWindowActive(sheet))
        return {};
    QAbstractButton* credit = nullptr;
    if (!waitFor([&] {
            credit
                = sheet->findChild<QAbstractButton*>(DocumentActionsRow::objectName(DocumentActions::Item::creditNote));
            return credit && credit->isVisible();
        }))
        return {};
    credit->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    if (!waitFor([&] { return sheet->document()->kind() == DocumentKind::credit; }))
        return {};
    settle();
    QWidget* editor = sheet->editor();
    if (!editor || !editor->isAncestorOf(QApplication::focusWidget()))
        return {};
    const Heard landed = hearFocused();
    press(Qt::Key_Tab);
    if (!editor->isAncestorOf(QApplication::focusWidget()))
        return {};
    return landed;
}

// 5. A credit note above what remains of its invoice: refused, the refusal heard, the keyboard kept on "Valider la
// note".
Heard refusedCreditNote(Stage& stage)
{
    Local& w = stage.workshop();
    w.completeSeller();
    // 544,50 € with VAT, of which 94,50 € credited already: 450,00 € remain, and the new note credits it all again.
    w.invoice->setCreditedCents(9450);
    const auto credit = BillingService::creditNote(*w.invoice, w.context());
    w.show();
    DocumentDetailView* editor = w.openInBilling(credit);
    QAbstractButton* validate = action(editor, DocumentActions::Item::validate);
    if (!validate)
        return {};
    validate->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    confirmWithReturn();
    if (!waitFor([&] { return editor->errorMessage().has_value(); }))
        return {};
    settle();
    return hearFocused();
}

// 6. An invoice credited beyond its total, in the billing list on a narrow window: its buyer and the excess are
// both painted whole, and read in its row.
Heard overCreditedInvoiceInTheList(Stage& stage)
{
    Local& w = stage.workshop();
    w.invoice->setCreditedCents(54450 + 12100);
    w.show();
    w.view().setSection(AppSection::billing);
    settle();
    auto* list = w.view().detail()->findChild<QListView*>(QStringLiteral("billingList"));
    if (!list)
        return {};
    const QModelIndex row = list->model()->index(0, 0);
    QStringList painted;
    for (const PaintedTexts::Painted& text : PaintedTexts::of(list->viewport()))
        if (list->visualRect(row).contains(text.at.toPoint()))
            painted << text.text;
    if (!painted.contains(QStringLiteral("121,00\u00A0€ crédités en trop"))
        || !painted.contains(QStringLiteral("Garage Petit SRL"))) {
        qWarning() << "painted" << painted;
        return {};
    }
    list->setCurrentIndex(row);
    list->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(list);
    return hear(reading ? reading->focusChild() : nullptr);
}

// 7. A validation that asked for the seller's details: once they are given and the settings sheet closes, the
// validation goes on, the keyboard on the document's actions.
Heard validationResumedAfterTheSettings(Stage& stage)
{
    Local& w = stage.workshop();
    auto draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
    draft->setLines({BillingFixture::line(10000)});
    w.context().insert(draft);
    draft->setClient(w.client);
    w.show();
    DocumentDetailView* editor = w.openInBilling(draft);
    QAbstractButton* validate = action(editor, DocumentActions::Item::validate);
    if (!validate)
        return {};
    validate->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    confirmWithReturn();
    BillingSettingsDialog* settings = nullptr;
    if (!waitFor([&] { return (settings = editor->settingsSheet()) && settings->isVisible(); }))
        return {};
    w.completeSeller();
    settings->reject();
    if (!waitFor([&] { return draft->number().has_value(); }))
        return {};
    settle();
    if (!editor->isAncestorOf(QApplication::focusWidget()))
        return {};
    return hearFocused();
}

// 8. "Exporter pour le comptable" with Space, the answered panel giving a file or none: the keyboard stays on the
// button, and a written package is told.
Heard exportAnswered(Stage& stage, bool written)
{
    Local& w = stage.workshop();
    w.show();
    AccountingView* accounting = w.accounting();
    auto* button = accounting ? accounting->findChild<QAbstractButton*>(QStringLiteral("exportButton")) : nullptr;
    if (!button)
        return {};
    const QString zip = w.shell.h.f.dir.filePath(QStringLiteral("Export comptable T1 2026.zip"));
    if (written)
        w.shell.panels.answerSave(zip);
    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    if (!waitFor([&] { return w.shell.panels.saveRequests().size() == 1 && !accounting->isExporting(); })
        || QFileInfo::exists(zip) != written)
        return {};
    settle();
    return hearFocused();
}

// The program's own save panel over the screen, left with the key: the keyboard comes back to the button, and a
// package written with Return is told.
Heard exportThroughThePanel(Stage& stage, Qt::Key key)
{
    Local& w = stage.workshop();
    w.withFilePanels();
    w.show();
    w.filePanels.shown = std::make_unique<DialogPanels>(&w.view());
    AccountingView* accounting = w.accounting();
    auto* button = accounting ? accounting->findChild<QAbstractButton*>(QStringLiteral("exportButton")) : nullptr;
    if (!button)
        return {};
    button->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    QFileDialog* panel = nullptr;
    if (!waitFor([&] { return (panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }))
        return {};
    if (key == Qt::Key_Return) {
        panel->setDirectory(w.shell.h.f.dir.path());
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return {};
        name->setFocus();
        name->setText(QStringLiteral("Export comptable T1 2026.zip"));
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, key);
    if (!waitFor([&] { return !accounting->isExporting() && !QApplication::activeModalWidget(); }))
        return {};
    if (!waitFor([&] { return QApplication::focusWidget() == button; }))
        return hearFocused();
    return hearFocused();
}

// 9. The period picker: three radio buttons, the chosen one checked, and Tab enters on it.
Heard periodKindsAreRadioButtons(Stage& stage)
{
    Local& w = stage.workshop();
    w.show();
    AccountingView* accounting = w.accounting();
    auto* picker = accounting ? accounting->findChild<SegmentedPicker*>(QStringLiteral("kindPicker")) : nullptr;
    if (!picker)
        return {};
    QWidget* before = picker->previousInFocusChain();
    while (before && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    if (!before)
        return {};
    before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    return hearFocused();
}

// The arrow chooses the next kind, and Tab comes back to the new choice.
Heard arrowChoosesTheKind(Stage& stage)
{
    Heard entered = periodKindsAreRadioButtons(stage);
    if (entered.name != QStringLiteral("Trimestre"))
        return entered;
    press(Qt::Key_Right);
    return hearFocused();
}

// "Période précédente" and "Période suivante" tell the period they moved to; the keyboard stays on the button.
Heard periodMovedWith(Stage& stage, const char* button)
{
    Local& w = stage.workshop();
    w.show();
    AccountingView* accounting = w.accounting();
    auto* move = accounting ? accounting->findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr;
    if (!move)
        return {};
    move->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    return hearFocused();
}

// The same in the export sheet, Space given to its button.
Heard periodMovedInTheExportSheet(Stage& stage)
{
    Local& w = stage.workshop();
    w.show();
    auto* sheet = new AccountingExportSheet(w.environment, &w.context(), &w.view());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    auto* move = sheet->findChild<QAbstractButton*>(QStringLiteral("previousPeriod"));
    if (!QTest::qWaitForWindowExposed(sheet) || !move)
        return {};
    QTest::keyClick(move, Qt::Key_Space);
    const Heard heard = hear(move);
    sheet->reject();
    return heard;
}

} // namespace

// The places past the keyboard day, each a row: a person works there with the keyboard and by ear, and the row
// says what is read where the work goes on (its role, its name, whether it is checked) and what was announced on the
// way. Run on the smallest laptop screen and on the most common one.
class TestKeyboardAndVoice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void eachPlace_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<int>("role");
        // The name read starts with this text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        // Announced on the way; empty when nothing may be.
        QTest::addColumn<QString>("announced");

        const auto row = [](const char* place, Scene scene, QAccessible::Role role, const QString& name,
                             bool checked = false, const QString& announced = {}) {
            QTest::newRow(place) << scene << int(role) << name << checked << announced;
        };
        row("sync row named, between the backup and the account menu", syncRowInTabOrder, QAccessible::Button,
            QStringLiteral("Synchronisé, Dernière : "));
        row("Space on the sync row keeps the keyboard", spaceOnTheSyncRow, QAccessible::Button,
            QStringLiteral("Synchronisation…, "));
        row("the next try read whole", nextTryReadWhole, QAccessible::Button,
            QStringLiteral("Synchronisation impossible, "));
        row("credit note's draft takes the keyboard", creditNoteFromTheSheet, QAccessible::ComboBox,
            QStringLiteral("TVA belge"));
        row("refused credit note heard, keyboard on its validation", refusedCreditNote, QAccessible::Button,
            QStringLiteral("Valider la note"), false,
            QStringLiteral(
                "Une note de crédit ne peut pas dépasser le montant restant de la facture (450,00\u00A0€)."));
        row("over-credited invoice's row", overCreditedInvoiceInTheList, QAccessible::ListItem,
            QStringLiteral("F2026-0042, 121,00\u00A0€ crédités en trop, Garage Petit SRL"));
        row("validation resumed after the seller's details", validationResumedAfterTheSettings, QAccessible::Button,
            QStringLiteral("PDF"), false,
            QStringLiteral(
                "Complétez d’abord vos coordonnées de facturation : raison sociale, adresse, numéro de TVA / "
                "d’entreprise, IBAN."));
        row(
            "export written and told", [](Stage& stage) { return exportAnswered(stage, true); }, QAccessible::Button,
            QStringLiteral("Exporter pour le comptable"), false,
            QStringLiteral("Export enregistré : Export comptable T1 2026.zip"));
        row(
            "export cancelled", [](Stage& stage) { return exportAnswered(stage, false); }, QAccessible::Button,
            QStringLiteral("Exporter pour le comptable"));
        row(
            "export panel left with Escape", [](Stage& stage) { return exportThroughThePanel(stage, Qt::Key_Escape); },
            QAccessible::Button, QStringLiteral("Exporter pour le comptable"));
        row(
            "export panel confirmed with Return",
            [](Stage& stage) { return exportThroughThePanel(stage, Qt::Key_Return); }, QAccessible::Button,
            QStringLiteral("Exporter pour le comptable"), false,
            QStringLiteral("Export enregistré : Export comptable T1 2026.zip"));
        row("Tab enters the period kinds on the chosen one", periodKindsAreRadioButtons, QAccessible::RadioButton,
            QStringLiteral("Trimestre"), true);
        row("the arrow chooses the next kind", arrowChoosesTheKind, QAccessible::RadioButton, QStringLiteral("Année"),
            true, QString());
        row(
            "previous period told", [](Stage& stage) { return periodMovedWith(stage, "previousPeriod"); },
            QAccessible::Button, QStringLiteral("Période précédente"), false, QStringLiteral("T4 2025"));
        row(
            "next period told", [](Stage& stage) { return periodMovedWith(stage, "nextPeriod"); }, QAccessible::Button,
            QStringLiteral("Période suivante"), false, QStringLiteral("T2 2026"));
        row("previous period told in the export sheet", periodMovedInTheExportSheet, QAccessible::Button,
            QStringLiteral("Période précédente"), false, QStringLiteral("T4 2025"));
    }

    void eachPlace()
    {
        QFETCH(Scene, scene);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(QString, announced);

        Announced heardOnTheWay;
        Stage stage;
        const Heard heard = scene(stage);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(heard.name.startsWith(name), qPrintable(QStringLiteral("read \"%1\"").arg(heard.name)));
        QCOMPARE(int(heard.role), role);
        QCOMPARE(heard.checked, checked);
        if (announced.isEmpty())
            QCOMPARE(heardOnTheWay.texts, QStringList());
        else
            QVERIFY2(heardOnTheWay.texts.contains(announced), qPrintable(heardOnTheWay.texts.join(u'\n')));
    }
};

QTEST_MAIN(TestKeyboardAndVoice)
#include "tst_KeyboardAndVoice.moc"
