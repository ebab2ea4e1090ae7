/*
 * Builds a small workshop of records, opens the program's screens, sheets and sign-in cards over
 * it, and asks Qt's accessibility interfaces how each visible control is read. The checks run from
 * unnamed() through misread() for each control to misreadRows() and unread(), which render the
 * widget with PaintedTexts and compare what it paints with the name it is heard by. Each finding
 * becomes a line of text with the widget's place in the tree, so one failure lists all of a
 * window's faults together. Workshop owns the records and the window, and its show() has to run
 * before open() or openDocumentSheet(), since both go through the view. Further tests cover tab
 * order, page tabs, the menu bar and names that tell similar controls apart.
 */
#include "../clients/SeededLibrary.h"
#include "PaintedTexts.h"
#include "PhotoFixtures.h"
#include "ProgramSheets.h"
#include "ShellHarness.h"

#include "accounting/AccountingExportSheet.h"
#include "accounting/AccountingView.h"
#include "accounting/ExpenseEditor.h"
#include "accounting/SegmentedPicker.h"
#include "auth/AuthView.h"
#include "auth/AuthViewState.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentSheet.h"
#include "branding/BrandingSettingsDialog.h"
#include "clients/ClientEditor.h"
#include "environment/Navigator.h"
#include "files/HexDiffView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "library/FileStore.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/IntakeSheet.h"
#include "links/QuoteLinkSheet.h"
#include "mail/MailDraft.h"
#include "mail/SendMailSheet.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "photos/PhotoViewer.h"
#include "shell/MervalonApp.h"
#include "shell/RootView.h"
#include "shell/SearchSheet.h"
#include "vehicles/VehicleEditor.h"
#include "vehicles/VehiclePickerSheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

// What a person works with, as assistive technology lists it. Written here apart from the kit's own list, which
// decides what gets named: a kind of control that list forgot must still show up here as unnamed.
bool isControl(const QWidget* widget)
{
    // Casts match subclasses too, so the program's own buttons and lists are caught without being
    // listed. QPlainTextEdit and QTextEdit are both needed, as neither derives from the other.
    // Scroll bars pass as sliders and are taken out again by isPart().
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// A part of another control (a combo box's line, a spin box's line, a scroll area's scroll bars) takes that
// control's name.
bool isPart(const QWidget* widget, const QWidget* window)
{
    // Climbs all ancestors rather than asking the parent alone, because Qt may put a container
    // between a part and its control, as it does for scroll bars. The window itself is not looked
    // at.
    for (const QWidget* at = widget->parentWidget(); at && at != window; at = at->parentWidget()) {
        if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractSpinBox*>(at))
            return true;
        if (qobject_cast<const QAbstractSlider*>(widget) && qobject_cast<const QAbstractScrollArea*>(at))
            return true;
    }
    // Reached for a control that stands on its own and so needs a name of its own.
    return false;
}

// Says where a widget is for a failure message: up to four class names from the widget outwards,
// each with its object name when it has one, as in "QLineEdit#city < QWidget < QDialog".
QString describe(const QWidget* widget)
{
    QStringList chain;
    // The size test stops the climb after the fourth entry; a widget nearer the top simply gives a
    // shorter chain.
    for (const QWidget* at = widget; at && chain.size() < 4; at = at->parentWidget())
        chain.append(QString::fromLatin1(at->metaObject()->className())
            + (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    return chain.join(QStringLiteral(" < "));
}

// The name a screen reader gets. No interface at all and a name of spaces both come back as an
// empty string, so callers have a single case to test.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// A name a person can hear: "…", "+" or "−" alone are read as punctuation, or not at all.
bool speaks(const QString& name)
{
    // An empty name has no character to match and gives false as well.
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// This desktop reads a combo box by its current choice, and what it is for from the label it has a relation with.
bool captioned(QComboBox* box)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    // The decltype only names the type of an empty list for a box without an interface; its
    // operand is not evaluated, so the null pointer is not followed there.
    const auto labels = accessible ? accessible->relations(QAccessible::Label) : decltype(accessible->relations())();
    // One related label with a speakable name is enough. A relation may carry a null interface,
    // hence the test before its text is read.
    return std::any_of(labels.begin(), labels.end(),
        [](const auto& label) { return label.first && speaks(label.first->text(QAccessible::Name)); });
}

// What a shown text of the widget leaves out of the name it is read by, if anything.
QString unread(const QString& name, QWidget* widget, const QRect& within)
{
    // The area is in the widget's own coordinates, the same ones the painted positions are in.
    for (const PaintedTexts::Painted& painted : PaintedTexts::of(widget)) {
        // A text belongs to the area its starting point lies in. This lets one rendering of a
        // whole list be narrowed down to a single row.
        if (!within.contains(painted.at.toPoint()))
            continue;
        // Stops at the first missing text. With the name "Garage Martin", a painted "GARAGE" or
        // the initials "GM" count as read, while a painted "Liège" is returned.
        if (const QString missing = PaintedTexts::leftOut(name, painted.text); !missing.isEmpty())
            return missing;
    }
    return {};
}

// The rows of a list as assistive technology lists them: each read as it is seen, with every text it shows.
QStringList misreadRows(QAbstractItemView* view)
{
    QStringList faults;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    // Without a table interface no row can be asked for, so the view gets this single fault in
    // place of one for each row.
    if (!table)
        return {QStringLiteral("rows not listed: ") + describe(view)};
    // Reads at most the first 20 rows, and of each row the first column only. Each row renders the
    // viewport again, so the limit also bounds the time a long list takes.
    for (int row = 0; row < std::min(table->rowCount(), 20); ++row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        const QString name = cell ? cell->text(QAccessible::Name).trimmed() : QString();
        // With no name there is nothing to compare the painted texts with, so the row is reported
        // once and skipped.
        if (name.isEmpty()) {
            faults.append(QStringLiteral("row %1 without a name: ").arg(row) + describe(view));
            continue;
        }
        // The part of the row inside the viewport, in viewport coordinates, which is why the
        // viewport and not the view is rendered. A row scrolled out of sight gives an empty
        // rectangle: it must still have a name, but its texts are not compared.
        const QRect shown = view->visualRect(view->model()->index(row, 0)) & view->viewport()->rect();
        if (const QString missing = unread(name, view->viewport(), shown); !shown.isEmpty() && !missing.isEmpty())
            faults.append(
                QStringLiteral("row %1 read \"%2\" leaves out \"%3\": ").arg(row).arg(name, missing) + describe(view));
    }
    return faults;
}

// The faults of one control, tested from the plainest to the finest: no name, a name of symbols
// only, then a name that leaves out something shown. It returns at the first kind that applies, so
// a nameless list is not searched row by row as well.
QStringList misread(QWidget* widget)
{
    // Comes before the name checks, because a combo box would pass them with its current choice as
    // its name. It is judged by its label alone.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return captioned(box)
            ? QStringList()
            : QStringList{QStringLiteral("a list of choices read by its choice alone: ") + describe(widget)};
    const QString name = accessibleName(widget);
    if (name.isEmpty())
        return {QStringLiteral("no accessible name: ") + describe(widget)};
    if (!speaks(name))
        return {QStringLiteral("a symbol for a name, \"%1\": ").arg(name) + describe(widget)};
    // A view without a model has no rows to read, and its own name is then enough.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
        return misreadRows(view);
    // Among the remaining controls only buttons are compared with what they paint. A field paints
    // the value typed into it, which is not part of its name.
    if (qobject_cast<QAbstractButton*>(widget)) {
        if (const QString missing = unread(name, widget, widget->rect()); !missing.isEmpty())
            return {QStringLiteral("read \"%1\", leaves out \"%2\": ").arg(name, missing) + describe(widget)};
    }
    return {};
}

// Every visible control of the window under root that assistive technology would not read as it is seen.
QStringList unnamed(QWidget* root)
{
    QStringList faults;
    // For a dialog this is the dialog itself, even when it has a parent, so a sheet's controls are
    // judged within the sheet.
    QWidget* window = root->window();
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        // findChildren() also goes down into dialogs and popups owned by the window, so widgets of
        // another window are skipped. isVisibleTo() leaves out the hidden pages of a stack without
        // depending on whether the window itself is on screen.
        if (!isControl(widget) || widget->window() != window || !widget->isVisibleTo(window) || isPart(widget, window))
            continue;
        faults += misread(widget);
    }
    return faults;
}

// Lets queued work finish, so that a page just opened is built and laid out before it is read.
// Handling one event can post another, hence several rounds. It does not wait: delays kept in the
// harness's waits list stay there until fireWait().
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// has to be the test itself. The do-while makes it a single statement.
#define EXPECT_NAMED(root)                                                                                             \
    do {                                                                                                               \
        const QStringList faults = unnamed(root);                                                                      \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));                                                    \
    } while (false)

// A workshop with a client, its vehicle with a photo, a job with stored files, an issued invoice, a draft with a
// line and an expense of the day.
struct Workshop {
    // Declared first and so destroyed last: the records below let go of their objects while the
    // store still exists.
    ShellHarness s;
    QTemporaryDir sources;
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
    std::shared_ptr<BillingDocument> issued;
    std::shared_ptr<BillingDocument> draft;
    AppServices environment;

    Workshop()
    {
        client = seedWorkshop(*s.context, s.h.clock.now());
        // Relies on the seeded client having at least one vehicle.
        vehicle = client->vehicles().first();
        job = std::make_shared<Job>();
        job->setDate(s.h.clock.now().addDays(-2));
        job->setPrice(450);
        job->setMileage(98500);
        vehicle->appendJob(job);
        job->appendFile(std::make_shared<TuneFile>(
            FileKind::original, QStringLiteral("stock_read.bin"), QStringLiteral("stock_read.bin"), 4096, "00"));

        // One line shared by both invoices. 37190 cents plus 21 % is 44999.9 cents, which rounds
        // to 450.00, the same figure as the job's price.
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation moteur");
        line.unitCents = 37190;
        line.vatRate = 21;
        line.quantity = 1;

        issued = std::make_shared<BillingDocument>(DocumentKind::invoice);
        issued->setCreatedAt(s.h.clock.now().addDays(-20));
        issued->setLines({line});
        s.context->insert(issued);
        issued->setClient(client);
        issued->setNumber(QStringLiteral("F2026-0042"));
        // Fixed dates, 14 days apart, while the creation date above follows the harness's clock.
        issued->setIssueDate(QDate(2026, 2, 25).startOfDay());
        issued->setDueDate(QDate(2026, 3, 11).startOfDay());
        issued->setStatus(DocumentStatus::issued);
        // Comes after setClient(), so that buyerInfo() is asked when the invoice already has its
        // client. The answer is then stored on the invoice.
        issued->setBuyer(issued->buyerInfo());

        // Gets no number, issue date, due date or buyer here, unlike the issued invoice, so the
        // two give the billing pages different things to show.
        draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
        draft->setCreatedAt(s.h.clock.now().addDays(-1));
        draft->setLines({line});
        s.context->insert(draft);
        draft->setClient(client);

        const QString photo = sources.filePath(QStringLiteral("avant.jpg"));
        // The picture is first written to the temporary folder and then added to the store; if
        // writing fails, nothing is added. A failure only leaves a warning in the test's output,
        // and the test goes on without the photo.
        if (!PhotoFixtures::picture(400, 300, 1).save(photo, "JPEG")
            || !FileStore::add(photo, FileKind::photo, vehicle, FileStore::filesFolder(*s.context)))
            qWarning("no photo stored");

        auto expense = std::make_shared<Expense>();
        s.context->insert(expense);
        expense->setDate(s.h.clock.now());
        expense->setSupplier(QStringLiteral("Pièces Auto Liège"));
        expense->setReference(QStringLiteral("FA-118"));
        expense->setNetCents(12000);
        // The VAT agrees with the net amount: 21 % of 12000 cents is 2520.
        expense->setVatRate(21);
        expense->setVatCents(2520);
        // Kept as a member because open() hands out its address and the sheets are built with a
        // reference to it. It points into the harness and its delay function captures it, so a
        // Workshop has to stay where it was made.
        environment = s.environment();
    }

    // Stands in for the harness's own show(), so that the window uses the environment kept here. A
    // window that is not exposed in time only gives a warning; the checks after it still run.
    ContentView& show()
    {
        s.view = std::make_unique<ContentView>(environment, s.context);
        s.view->resize(1280, 720);
        s.view->show();
        if (!QTest::qWaitForWindowExposed(s.view.get()))
            qWarning("window not exposed");
        settle();
        return *s.view;
    }

    // The client's document sheet, as its row opens it.
    DocumentSheet* openDocumentSheet()
    {
        // The rows are on the client's page, so that page is opened and settled before they are
        // looked for.
        s.view->navigator()->open(client);
        settle();
        for (QAbstractButton* row : s.view->detail()->findChildren<QAbstractButton*>(QStringLiteral("documentRow")))
            if (row->isVisible()) {
                // Emits the signal directly, without a mouse press, so neither the row's position
                // nor the window's focus matters. Only the first visible row is used.
                emit row->clicked();
                settle();
                return s.view->detail()->findChild<DocumentSheet*>();
            }
        // No visible row. The null goes through ProgramSheets::open() to the test, which fails on
        // it.
        return nullptr;
    }

    // Opens a sheet by its name in ProgramSheets, filled from this workshop. Needs show() first,
    // as the parent and the navigator come from the view.
    QDialog* open(const QString& name)
    {
        ProgramSheets::Filling with;
        with.parent = s.view.get();
        with.store = s.context;
        with.navigator = s.view->navigator();
        with.environment = &environment;
        with.client = client;
        with.vehicle = vehicle;
        with.mailSubject = QStringLiteral("Votre facture F2026-0042");
        with.mailBody = QStringLiteral("Bonjour,");
        // The figures of the comparison agree with each other: both files are 4096 bytes, the
        // region's 16 is the length of its two byte arrays, its 12 returns in changedBytes, and
        // the count is taken from the list.
        with.diff.sizeA = with.diff.sizeB = 4096;
        with.diff.regions.append({0x100, 16, 12, QByteArray(16, 'a'), QByteArray(16, 'b')});
        with.diff.regionCount = with.diff.regions.size();
        with.diff.changedBytes = 12;
        with.diffOriginal = QStringLiteral("stock_read.bin");
        with.diffModified = QStringLiteral("stage1.bin");
        // Only called for the name "document", so the other sheets open without moving the main
        // window to the client's page.
        with.documentSheet = [this] { return openDocumentSheet(); };
        return ProgramSheets::open(name, with);
    }
};

} // namespace

// Tests with a _data method run once for each of its rows, and each run builds its own harness or
// workshop, so nothing a row opens or selects carries over to the next.
class TestAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the tests, so the fonts and the style are in place before the first
        // window is made. If it fails, Qt Test skips the tests of this class.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Each section as the window shows it, with nothing selected, then each record selected: every control named.
    void everyScreen_data()
    {
        QTest::addColumn<QString>("screen");
        // Three kinds of name in one list: sections, tabs of the accounting section, and records.
        // everyScreen() looks each up in its own way, so a name added here needs a branch there;
        // without one, the window would be checked on its opening page.
        for (const char* name : {"dashboard", "clients", "vehicles", "jobs", "agenda", "billing", "accounting",
                 "expenses", "receivables", "listings", "client", "vehicle", "job", "invoice", "draft"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyScreen()
    {
        QFETCH(QString, screen);
        Workshop w;
        ContentView& view = w.show();
        const QList<std::pair<const char*, AppSection>> sections{{"dashboard", AppSection::dashboard},
            {"clients", AppSection::clients}, {"vehicles", AppSection::vehicles}, {"jobs", AppSection::jobs},
            {"agenda", AppSection::agenda}, {"billing", AppSection::billing}, {"accounting", AppSection::accounting}};
        const QList<std::pair<const char*, AccountingView::Tab>> tabs{{"expenses", AccountingView::Tab::expenses},
            {"receivables", AccountingView::Tab::receivables}, {"listings", AccountingView::Tab::listings}};
        for (const auto& [name, section] : sections)
            if (screen == QLatin1String(name))
                view.setSection(section);
        for (const auto& [name, tab] : tabs) {
            if (screen == QLatin1String(name)) {
                // The tabs belong to the accounting section, so that section is shown first and
                // settled. Only then is the window's detail an AccountingView that can be asked
                // for a tab.
                view.setSection(AppSection::accounting);
                settle();
                auto* accounting = qobject_cast<AccountingView*>(view.detail());
                QVERIFY(accounting);
                accounting->setTab(tab);
            }
        }
        // For the names of sections and tabs none of the branches below applies, and the page
        // chosen above stays.
        Navigator& navigator = *view.navigator();
        if (screen == u"client")
            navigator.open(w.client);
        else if (screen == u"vehicle")
            navigator.open(w.vehicle);
        else if (screen == u"job")
            navigator.open(w.job);
        else if (screen == u"invoice")
            navigator.open(w.issued);
        else if (screen == u"draft")
            navigator.open(w.draft);
        settle();
        EXPECT_NAMED(&view);
    }

    // Every sheet and window over the main window.
    void everySheet_data()
    {
        QTest::addColumn<QString>("sheet");
        // Taken from the list beside ProgramSheets::open(), so a sheet added there is tested
        // without a change here. A name that open() does not know gives null and fails the test.
        for (const QString& name : ProgramSheets::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everySheet()
    {
        QFETCH(QString, sheet);
        Workshop w;
        w.show();
        // Turns null if the dialog is deleted while events run, which keeps the later checks and
        // the final delete from using a dead pointer.
        const QPointer<QDialog> shown = w.open(sheet);
        QVERIFY(shown);
        // A sheet opened through its page, as the document sheet is, may be on screen already.
        if (!shown->isVisible())
            shown->open();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        settle();
        // Asked separately because unnamed() looks at the children of its root and not at the root
        // itself.
        QVERIFY2(speaks(accessibleName(shown)), "a window without a name");
        EXPECT_NAMED(shown.data());
        // Deleted while the workshop is still alive, since sheets are given its store and
        // environment.
        delete shown;
    }

    // The sign-in window is named after the card it shows, and each field after the caption it stands under.
    void signIn_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("fields");
        // "login" matches no branch in signIn(): it is the card the app is expected to show on its
        // own.
        QTest::newRow("sign-in") << QStringLiteral("login") << QStringLiteral("Connexion")
                                 << QStringList{QStringLiteral("E-mail"), QStringLiteral("Mot de passe")};
        QTest::newRow("forgotten password") << QStringLiteral("forgot") << QStringLiteral("Mot de passe oublié")
                                            << QStringList{QStringLiteral("E-mail")};
        QTest::newRow("new account") << QStringLiteral("register") << QStringLiteral("Créer un compte pro")
                                     << QStringList{QStringLiteral("Prénom"), QStringLiteral("Nom"),
                                            QStringLiteral("Société"), QStringLiteral("N° TVA (facultatif)"),
                                            QStringLiteral("Téléphone (facultatif)"),
                                            QStringLiteral("Ville (facultatif)"),
                                            QStringLiteral("E-mail professionnel"), QStringLiteral("Mot de passe"),
                                            QStringLiteral("Confirmation")};
    }

    void signIn()
    {
        QFETCH(QString, card);
        QFETCH(QString, window);
        QFETCH(QStringList, fields);
        ShellHarness s;
        // Made after the harness and so destroyed before it, as its environment points into the
        // harness.
        MervalonApp app(*qobject_cast<QApplication*>(qApp), s.environment());
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        // Retries until the sign-in view is there, since it need not be in place as soon as the
        // window is exposed. The cast on the next line relies on this.
        QTRY_VERIFY(qobject_cast<AuthView*>(app.rootView()->content()));
        auto* auth = qobject_cast<AuthView*>(app.rootView()->content());
        if (card == u"forgot")
            auth->state()->setScreen(AuthScreen::forgot());
        else if (card == u"register")
            auth->state()->setScreen(AuthScreen::registerAccount());
        settle();
        QCOMPARE(accessibleName(app.window()), window);
        QStringList named;
        // Hidden fields are left out. The rest come in the order of the widget tree, so the
        // comparison below checks the order of the fields as well as their captions.
        for (QLineEdit* field : auth->card()->findChildren<QLineEdit*>())
            if (field->isVisibleTo(app.window()))
                named << accessibleName(field);
        QCOMPARE(named, fields);
        EXPECT_NAMED(app.window());
    }

    // Controls that look alike on one screen are told apart by what they act on.
    void namesTellApart_data()
    {
        // The control column is an object name that several widgets of the screen share; the names
        // column is what they must be called, in the order of the widget tree.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("job page: Ajouter")
            << QStringLiteral("job") << QStringLiteral("addFiles")
            << QStringList{QStringLiteral("Ajouter le fichier d'origine"),
                   QStringLiteral("Ajouter le fichier tuned (modifié)"), QStringLiteral("Ajouter d'autres fichiers")};
        QTest::newRow("job page: drop areas")
            << QStringLiteral("job") << QStringLiteral("fileDropArea")
            << QStringList{QStringLiteral("Fichier d'origine : glissez le fichier ici ou cliquez pour parcourir"),
                   QStringLiteral("Fichier tuned (modifié) : glissez le fichier ici ou cliquez pour parcourir"),
                   QStringLiteral("Autres fichiers : glissez le fichier ici ou cliquez pour parcourir")};
        QTest::newRow("billing settings: fewer days")
            << QStringLiteral("billing settings") << QStringLiteral("stepDown")
            << QStringList{QStringLiteral("Échéance des factures : 5 jours de moins"),
                   QStringLiteral("Validité des devis : 5 jours de moins")};
        QTest::newRow("billing settings: more days")
            << QStringLiteral("billing settings") << QStringLiteral("stepUp")
            << QStringList{QStringLiteral("Échéance des factures : 5 jours de plus"),
                   QStringLiteral("Validité des devis : 5 jours de plus")};
        QTest::newRow("billing settings: Défaut")
            << QStringLiteral("billing settings") << QStringLiteral("defaultPattern")
            << QStringList{QStringLiteral("Devis : format par défaut"), QStringLiteral("Factures : format par défaut"),
                   QStringLiteral("Notes de crédit : format par défaut")};
    }

    void namesTellApart()
    {
        QFETCH(QString, screen);
        QFETCH(QString, control);
        QFETCH(QStringList, names);
        Workshop w;
        ContentView& view = w.show();
        QPointer<QDialog> sheet;
        QWidget* root = &view;
        // "job" is the only screen shown in the main window; any other value is taken as the name
        // of a sheet.
        if (screen == u"job") {
            view.navigator()->open(w.job);
        } else {
            sheet = w.open(screen);
            QVERIFY(sheet);
            sheet->open();
            root = sheet;
        }
        settle();
        QStringList heard;
        // Collects every widget with that object name, hidden ones too. One too many, one missing
        // or two swapped all make the comparison fail.
        for (QWidget* widget : root->findChildren<QWidget*>(control))
            heard << accessibleName(widget);
        QCOMPARE(heard, names);
        delete sheet;
    }

    // The accounting screen's tabs are heard as page tabs, the shown page's selected, and pressing one shows its page.
    void accountingTabs()
    {
        Workshop w;
        ContentView& view = w.show();
        view.setSection(AppSection::accounting);
        settle();
        auto* accounting = qobject_cast<AccountingView*>(view.detail());
        QVERIFY(accounting);
        // Starts from a tab other than the one pressed later, so that the press has a change to
        // show.
        accounting->setTab(AccountingView::Tab::receivables);
        settle();
        auto* picker = accounting->findChild<SegmentedPicker*>(QStringLiteral("tabPicker"));
        QVERIFY(picker);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QStringList names;
        QStringList selected;
        QList<QAccessibleInterface*> tabs;
        // Keeps the interfaces as well as their names: the press and the last check go back to the
        // same tabs by index.
        for (int index = 0; index < list->childCount(); ++index) {
            QAccessibleInterface* tab = list->child(index);
            QVERIFY(tab);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            tabs.append(tab);
            names << tab->text(QAccessible::Name);
            if (tab->state().selected)
                selected << tab->text(QAccessible::Name);
        }
        QCOMPARE(names, picker->labels());
        // The tab's enum value is used as its position among the labels. Comparing whole lists
        // also proves that no second tab is selected.
        QCOMPARE(selected, QStringList{picker->labels().at(int(AccountingView::Tab::receivables))});
        // Presses through the accessibility action and not with a mouse click, the way a screen
        // reader would.
        QAccessibleActionInterface* press = tabs.at(int(AccountingView::Tab::expenses))->actionInterface();
        QVERIFY(press && press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(accounting->tab(), AccountingView::Tab::expenses);
        // state() returns a copy of the state at the time of the call, so it is asked again after
        // the press.
        QVERIFY(tabs.at(int(AccountingView::Tab::expenses))->state().selected);
    }

    // On the job page, Tab reaches the page's actions before the notes.
    void jobActionsBeforeNotes()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.job);
        settle();
        QStringList order;
        // The focus chain is a ring through all widgets of the window, so the walk ends when it is
        // back at the view. Tab stops only at widgets that are visible, enabled and accept tab
        // focus; the others are passed over.
        for (QWidget* at = view.nextInFocusChain(); at && at != &view; at = at->nextInFocusChain()) {
            if (at->isVisibleTo(&view) && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus))
                order << at->objectName();
        }
        const qsizetype notes = order.indexOf(QStringLiteral("jobNotes"));
        // Needed before first(notes) below, which must not be given the -1 of a name that was not
        // found.
        QVERIFY(notes >= 0);
        QStringList actions;
        // Keeps only the four actions out of what comes before the notes, in tab order. If
        // deleteJob came after the notes, three names would be left and the comparison would fail.
        for (const QString& name : order.first(notes))
            if (QStringList{QStringLiteral("billingMenu"), QStringLiteral("notifyMenu"), QStringLiteral("sheetPdf"),
                    QStringLiteral("deleteJob")}
                    .contains(name))
                actions << name;
        QCOMPARE(actions,
            (QStringList{QStringLiteral("billingMenu"), QStringLiteral("notifyMenu"), QStringLiteral("sheetPdf"),
                QStringLiteral("deleteJob")}));
    }

    // The menu bar lists its menus to assistive technology, each reachable from the keyboard by its own letter,
    // and every command in them named.
    void menuBar()
    {
        ShellHarness s;
        MervalonApp app(*qobject_cast<QApplication*>(qApp), s.environment());
        app.show();
        QMainWindow* window = app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QMenuBar* bar = window->menuBar();
        QVERIFY(bar->isVisible());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(accessible);
        const QList<QAction*> entries = bar->actions();
        QCOMPARE(entries.size(), 3);
        // A menu the bar shows but does not list to assistive technology would make these counts
        // differ.
        QCOMPARE(accessible->childCount(), entries.size());
        QStringList names;
        QList<QKeySequence> keys;
        for (int index = 0; index < accessible->childCount(); ++index) {
            QAccessibleInterface* entry = accessible->child(index);
            QVERIFY(entry);
            names.append(entry->text(QAccessible::Name));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Mervalon"), QStringLiteral("Fichier"), QStringLiteral("Aide")}));
        QStringList faults;
        for (QAction* entry : entries) {
            // The letter marked with an ampersand in the text, as a shortcut: "&Aide" gives Alt+A.
            // Without a mark the key is empty.
            const QKeySequence key = QKeySequence::mnemonic(entry->text());
            // Two menus with the same letter are a fault too, reported for the later one.
            if (key.isEmpty() || keys.contains(key))
                faults.append(QStringLiteral("no letter of its own: ") + entry->text());
            keys.append(key);
            QMenu* menu = entry->menu();
            QVERIFY(menu);
            QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
            QVERIFY(items);
            int commands = 0;
            for (int index = 0; index < items->childCount(); ++index) {
                QAccessibleInterface* item = items->child(index);
                // Separators have no name to give and do not count as commands, so a menu of
                // separators alone is reported as empty.
                if (item->role() == QAccessible::Separator)
                    continue;
                ++commands;
                if (item->text(QAccessible::Name).trimmed().isEmpty())
                    faults.append(QStringLiteral("a command without a name in ") + menu->title());
            }
            if (commands == 0)
                faults.append(QStringLiteral("no command listed in ") + menu->title());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The letter opens its menu.
        window->activateWindow();
        // Key presses for shortcuts are matched against the active window, so the window has to be
        // active before the letter is sent.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Uses the shortcut found for the second menu, "Fichier", so the test follows the menu's
        // text if its letter changes. By now that key is known not to be empty, or the check above
        // would have ended the test.
        QTest::keyClick(window, keys.at(1)[0].key(), keys.at(1)[0].keyboardModifiers());
        QTRY_VERIFY(entries.at(1)->menu()->isVisible());
        entries.at(1)->menu()->close();
    }
};

// Creates the application object and runs the private slots as tests. The class is declared in a
// .cpp file, so the code moc generates for it has to be included below.
QTEST_MAIN(TestAccessibleNames)
#include "tst_AccessibleNames.moc"
