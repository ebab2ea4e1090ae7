#include "Drive.h"
#include "Keys.h"
#include "ScreenReader.h"
#include "TestStore.h"
#include "Workshop.h"

#include "account/AuthStore.h"
#include "model/BillingDocument.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "queries/GlobalSearch.h"
#include "shell/SearchSheet.h"

#include <QAccessible>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

// A workshop's day on the smallest laptop screen, with no window manager, lived with the keyboard alone: no mouse
// event reaches the program. Every sheet met opens with the keyboard on its first field, gives it back to the window
// that opened it when it closes, and no text box keeps a tab. At each step the control that holds the keyboard is read
// as a screen reader reads it, through Qt's accessibility interface: its role and name.
class KeyboardDay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The local library, entered from the sign-in screen; the keyboard is then on the sidebar's sections.
    void opensInTheLocalMode();
    // A client, typed in the sheet that Ctrl+N opens; a second one opened and left at once leaves nothing.
    void aClient();
    void aVehicle();
    // A job of that vehicle, typed in on its page, notes included.
    void aJob();
    // Its stock file, chosen in the program's file panel by typing its path: the keyboard stays in the stock zone,
    // on the file's row.
    void theStockFile();
    void theBillingSettings();
    // A quote from the job with a second line and a third left empty, validated, turned into an invoice, validated,
    // and part of it paid.
    void aQuoteAnInvoiceAndAPayment();
    void anExpense();
    // Each record of the day found again with the global search and opened, the keyboard back in the window.
    void theSearch_data();
    void theSearch();
    // No mouse event reached the program, and the store holds what was typed: no tab, no empty line.
    void noMouseAndNoTab();

private:
    // The sheet just opened, with the keyboard on the field showing the text (its placeholder, its label or its
    // accessible name).
    QDialog* sheetOpenedOn(const QString& field);
    // The keyboard is back in the window (and on the widget) that had it before the sheet opened.
    void keyboardBackOn(const QWidget* window, const QWidget* widget = nullptr);
    // Leaves the sheet with the key (Return in a field, Escape); the keyboard goes back to the window.
    void leave(QDialog* sheet, Qt::Key key, const QWidget* window, const QWidget* widget = nullptr);
    // Goes to the multi-line box showing the text, types in it, and leaves it with Tab.
    void typeNotes(const QString& box, const QString& text);
    // Goes to the section with the arrows of the sidebar and Return.
    bool openSection(const QString& section);
    // The control that holds the keyboard as assistive technology reads it: its role (any role for NoRole) and name
    // (any name when the one given is empty).
    void hears(QAccessible::Role role, const QString& name);
    // The current row of the list that holds the keyboard, as it is read: its name holds the text.
    void hearsRow(const QString& text);

    Computer m_computer;
    std::unique_ptr<Keys::MouseWatch> m_mouse;
};

namespace {

const QString firstName = QStringLiteral("Julien");
const QString lastName = QStringLiteral("Lambert");
const QString company = QStringLiteral("Lambert Motorsport SRL");
const QString plate = QStringLiteral("1-ABC-234");
const QString secondLine = QStringLiteral("Diagnostic OBD");
const QString stockName = QStringLiteral("golf-edc17-stock.bin");
const QByteArray stockBytes = QByteArrayLiteral("EDC17C64\x00\x01\x02 lecture brute");

QString year()
{
    return QString::number(QDate::currentDate().year());
}

QString storeFile()
{
    QDirIterator found(Workshop::home(), {QStringLiteral("Mervalon.store")}, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

// The rows of every table of the store that hold a tab in any text.
int rowsWithATab(const QString& store)
{
    int rows = 0;
    const QStringList tables = TestStore::sqlite(
        store, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
                                   .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& table : tables) {
        const QStringList columns
            = TestStore::sqlite(store, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))
                  .split(u'\n', Qt::SkipEmptyParts);
        QStringList tests;
        for (const QString& column : columns)
            tests << QStringLiteral("(typeof(\"%1\") = 'text' AND instr(\"%1\", char(9)) > 0)").arg(column);
        if (!tests.isEmpty()) {
            rows += TestStore::sqlite(store,
                QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, tests.join(QStringLiteral(" OR "))))
                        .toInt();
        }
    }
    return rows;
}

} // namespace

void KeyboardDay::initTestCase()
{
    m_computer.filePanels = true;
    m_computer.start();
    m_mouse = std::make_unique<Keys::MouseWatch>();
}

void KeyboardDay::cleanupTestCase()
{
    m_mouse.reset();
}

void KeyboardDay::hears(QAccessible::Role role, const QString& name)
{
    QWidget* focused = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((focused = Keys::focused()), Drive::patience);
    const ScreenReader::Read now = ScreenReader::read(focused);
    if (role != QAccessible::NoRole)
        QCOMPARE(now.role, role);
    if (name.isEmpty())
        QVERIFY2(!now.name.trimmed().isEmpty(), focused->metaObject()->className());
    else
        QCOMPARE(now.name, name);
}

void KeyboardDay::hearsRow(const QString& text)
{
    // The keyboard may still be on its way to the row, as when an opened record's section comes on screen.
    (void)QTest::qWaitFor(
        [&text] { return ScreenReader::currentRow(Keys::focused()).name.contains(text); }, Drive::patience);
    const ScreenReader::Read row = ScreenReader::currentRow(Keys::focused());
    QCOMPARE(row.role, QAccessible::ListItem);
    QVERIFY2(row.name.contains(text), qPrintable(row.name + QStringLiteral(" instead of ") + text));
}

QDialog* KeyboardDay::sheetOpenedOn(const QString& field)
{
    QDialog* sheet = Keys::waitForDialog();
    if (!sheet) {
        qWarning() << "no sheet opened";
        return nullptr;
    }
    QWidget* first = Drive::find(field, sheet, 2000);
    if (!first || qobject_cast<QLabel*>(first))
        first = Drive::field(field, sheet);
    if (!QTest::qWaitFor([first] { return Keys::isOn(first); }, Drive::patience)) {
        qWarning().noquote() << "the sheet" << sheet->objectName() << "opened on"
                             << (Keys::focused() ? Drive::shownTexts(Keys::focused()).join(u'/') : QString())
                             << "instead of" << field;
        return nullptr;
    }
    return sheet;
}

void KeyboardDay::keyboardBackOn(const QWidget* window, const QWidget* widget)
{
    QTRY_VERIFY_WITH_TIMEOUT(Keys::focused() && Keys::focused()->window() == window, Drive::patience);
    QCOMPARE(QApplication::activeWindow(), window);
    if (widget)
        QTRY_VERIFY(Keys::isOn(widget));
    hears(QAccessible::NoRole, {});
}

void KeyboardDay::leave(QDialog* sheet, Qt::Key key, const QWidget* window, const QWidget* widget)
{
    Keys::press(key);
    QTRY_VERIFY(!sheet->isVisible());
    keyboardBackOn(window, widget);
}

void KeyboardDay::typeNotes(const QString& box, const QString& text)
{
    QWidget* notes = Keys::tabTo([&box](QWidget* widget) {
        return qobject_cast<QPlainTextEdit*>(widget)
            && (Drive::shows(widget, box) || Drive::shows(widget->parentWidget(), box));
    });
    QVERIFY2(qobject_cast<QPlainTextEdit*>(notes), qPrintable(box));
    Keys::typeOver(text);
    Keys::press(Qt::Key_Tab);
    QVERIFY2(!Keys::isOn(notes), "Tab stayed in the box");
    QCOMPARE(static_cast<QPlainTextEdit*>(notes)->toPlainText(), text);
}

bool KeyboardDay::openSection(const QString& section)
{
    auto* sections = qobject_cast<QAbstractItemView*>(Drive::find(QStringLiteral("Sections")));
    return sections && Keys::tabTo(sections) && Keys::activateRow(section);
}

void KeyboardDay::opensInTheLocalMode()
{
    const QString local = QStringLiteral("Utiliser en mode local, sans compte");
    QVERIFY(Keys::tabTo(local));
    hears(QAccessible::Button, local);
    Keys::press(Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(m_computer.auth().phase(), AuthStore::Phase::local, Drive::patience);
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));

    // The keyboard is on the sections, on the current one, and the arrows move in them at once.
    hears(QAccessible::List, QStringLiteral("Sections"));
    hearsRow(QStringLiteral("Tableau de bord"));
    Keys::press(Qt::Key_Down);
    hearsRow(QStringLiteral("Clients"));
    QCOMPARE(Keys::focused(), Drive::find(QStringLiteral("Sections")));
}

void KeyboardDay::aClient()
{
    QWidget* window = m_computer.window();
    QVERIFY(openSection(QStringLiteral("Clients")));
    QWidget* before = Keys::focused();

    // Opened and left at once: nothing is added.
    Keys::press(Qt::Key_N, Qt::ControlModifier);
    QDialog* left = sheetOpenedOn(QStringLiteral("Prénom"));
    QVERIFY(left);
    leave(left, Qt::Key_Escape, window, before);

    Keys::press(Qt::Key_N, Qt::ControlModifier);
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Prénom"));
    QVERIFY(sheet);
    QVERIFY(sheet != left || left->isVisible());
    hears(QAccessible::EditableText, QStringLiteral("Prénom"));
    Keys::typeOver(firstName);
    QVERIFY(Keys::fill(QStringLiteral("Nom"), lastName, sheet));
    QVERIFY(Keys::fill(QStringLiteral("E-mail"), QStringLiteral("julien@lambert-motorsport.be"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Ville"), QStringLiteral("Namur"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Société"), company, sheet));
    hears(QAccessible::EditableText, QStringLiteral("Société"));
    typeNotes(QStringLiteral("Notes"), QStringLiteral("Client fidèle"));
    // Return in a field confirms the sheet.
    QVERIFY(Keys::tabTo(QStringLiteral("Ville")));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(Drive::find<QLabel>(company));

    // The client's editor, opened again from the client's page, and left with Escape: the client stays.
    QVERIFY(Keys::tabTo(QStringLiteral("Modifier")));
    hears(QAccessible::Button, QStringLiteral("Modifier"));
    Keys::press(Qt::Key_Space);
    QWidget* edit = Keys::focused();
    QDialog* editor = sheetOpenedOn(QStringLiteral("Prénom"));
    QVERIFY(editor);
    leave(editor, Qt::Key_Escape, window, edit);
    QVERIFY(Drive::find<QLabel>(company));
}

void KeyboardDay::aVehicle()
{
    QWidget* window = m_computer.window();
    QVERIFY(Keys::tabTo(QStringLiteral("Ajouter un véhicule")));
    hears(QAccessible::Button, QStringLiteral("Ajouter un véhicule"));
    Keys::press(Qt::Key_Space);
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Marque"));
    QVERIFY(sheet);
    hears(QAccessible::EditableText, QStringLiteral("Marque"));
    Keys::typeOver(QStringLiteral("Volkswagen"));
    QVERIFY(Keys::fill(QStringLiteral("Modèle"), QStringLiteral("Golf"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Plaque"), plate, sheet));
    hears(QAccessible::EditableText, QStringLiteral("Plaque"));
    QVERIFY(
        Keys::fill(QStringLiteral("Calculateur moteur (ex. Bosch EDC17C64)"), QStringLiteral("Bosch EDC17C64"), sheet));
    typeNotes(QStringLiteral("Notes"), QStringLiteral("Jantes 18 pouces"));
    QVERIFY(Keys::tabTo(QStringLiteral("Plaque")));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(Drive::find<QLabel>(QStringLiteral("Bosch EDC17C64")));
}

void KeyboardDay::aJob()
{
    QVERIFY(Keys::tabTo(QStringLiteral("Nouvelle reprogrammation")));
    hears(QAccessible::Button, QStringLiteral("Nouvelle reprogrammation"));
    Keys::press(Qt::Key_Space);
    QWidget* price = Drive::field(QStringLiteral("PRIX"));
    QVERIFY(price);
    QVERIFY(Keys::tabTo(price));
    hears(QAccessible::EditableText, {});
    Keys::typeOver(QStringLiteral("450"));
    typeNotes(QStringLiteral("Notes de travail"), QStringLiteral("Stage 1, EGR conservée"));
}

void KeyboardDay::theStockFile()
{
    QWidget* window = m_computer.window();
    const QString path = QDir(Workshop::desk()).filePath(stockName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stockBytes);
    file.close();

    const QString adding = QStringLiteral("Ajouter le fichier d'origine");
    QWidget* opener = Keys::tabTo(adding);
    QVERIFY(opener);
    hears(QAccessible::Button, adding);
    QWidget* zone = opener->parentWidget();
    while (zone && zone->objectName() != QStringLiteral("fileZone"))
        zone = zone->parentWidget();
    QVERIFY(zone);
    Keys::press(Qt::Key_Space);
    const QPointer<QDialog> panel = Keys::waitForDialog();
    QVERIFY(qobject_cast<QFileDialog*>(panel.data()));
    hears(QAccessible::EditableText, {});
    Keys::typeOver(path);
    Keys::press(Qt::Key_Return);
    QTRY_VERIFY(!panel || !panel->isVisible());
    QVERIFY(Drive::find(stockName, zone));
    keyboardBackOn(window);
    QVERIFY2(Keys::isOn(zone), qPrintable(Drive::shownTexts(Keys::focused()).join(u'/')));
}

void KeyboardDay::theBillingSettings()
{
    QWidget* window = m_computer.window();
    QVERIFY(openSection(QStringLiteral("Facturation")));
    QVERIFY(Keys::press(QStringLiteral("Réglages de facturation")));
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Raison sociale"));
    QVERIFY(sheet);
    Keys::typeOver(QStringLiteral("Atelier Delvaux Performance SRL"));
    QVERIFY(Keys::fill(QStringLiteral("Rue et numéro"), QStringLiteral("Rue de l’Industrie 14"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Code postal"), QStringLiteral("4000"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Ville"), QStringLiteral("Liège"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("N° TVA / entreprise (BE0123456789)"), QStringLiteral("BE0765432146"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("IBAN"), QStringLiteral("BE68 5390 0754 7034"), sheet));
    QVERIFY(Drive::waitGone(QStringLiteral("À compléter avant de valider un document"), sheet));
    typeNotes(QStringLiteral("Pied de page des factures (conditions, mentions)"), QStringLiteral("Merci."));
    typeNotes(QStringLiteral("Pied de page des devis"), QStringLiteral("Devis valable 30 jours."));
    QVERIFY(Keys::tabTo(QStringLiteral("IBAN"), false));
    leave(sheet, Qt::Key_Return, window);
}

void KeyboardDay::aQuoteAnInvoiceAndAPayment()
{
    QWidget* window = m_computer.window();
    QVERIFY(openSection(QStringLiteral("Interventions")));
    auto* jobs = Drive::viewShowing(plate);
    QVERIFY(jobs);
    QVERIFY(Keys::tabTo(jobs));
    QVERIFY(Keys::activateRow(plate));
    QVERIFY(Keys::pressAndPick(QStringLiteral("Facturer"), QStringLiteral("Créer un devis")));
    QDialog* sheet = Keys::waitForDialog();
    QVERIFY(sheet);
    QVERIFY2(Drive::find(QStringLiteral("BROUILLON"), sheet), qPrintable(Drive::describe(sheet)));
    // The draft opens on its client, the first field. Before it, going back, come the header's actions and, first
    // of all at the top, "Fermer": the sheet reads from the top down.
    auto* client = qobject_cast<QComboBox*>(Keys::focused());
    QVERIFY2(
        client && client->currentText().contains(company), qPrintable(Drive::shownTexts(Keys::focused()).join(u'/')));
    QStringList before;
    while (before.size() < 6 && !before.contains(QStringLiteral("Fermer"))) {
        Keys::press(Qt::Key_Tab, Qt::ShiftModifier);
        before << Drive::shownTexts(Keys::focused()).value(0);
    }
    QVERIFY2(before.indexOf(QStringLiteral("Valider le devis")) >= 0
            && before.indexOf(QStringLiteral("Valider le devis")) < before.indexOf(QStringLiteral("Fermer")),
        qPrintable(before.join(QStringLiteral(" < "))));
    // After the client, on the same line, the VAT regime; then the vehicle, on the line under them.
    QVERIFY(Keys::tabTo(client));
    Keys::press(Qt::Key_Tab);
    QCOMPARE(Drive::shownTexts(Keys::focused()).value(0), QStringLiteral("TVA belge"));
    Keys::press(Qt::Key_Tab);
    QVERIFY(Drive::shownTexts(Keys::focused()).value(0).contains(plate));

    // Return in the unit price changes nothing but the price: no other sheet opens over the draft.
    QVERIFY(Keys::tabTo(Drive::besides(QStringLiteral("PU HTVA"), "QLineEdit", sheet)));
    Keys::typeOver(QStringLiteral("400"));
    Keys::press(Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeModalWidget(), sheet);

    // A second line: the keyboard goes into the new line's description at once, and is heard there.
    QVERIFY(Keys::tabTo(QStringLiteral("Ajouter une ligne")));
    hears(QAccessible::Button, QStringLiteral("Ajouter une ligne"));
    Keys::press(Qt::Key_Space);
    hears(QAccessible::EditableText, QStringLiteral("Description"));
    QVERIFY(qobject_cast<QPlainTextEdit*>(Keys::focused()));
    Keys::typeOver(secondLine);
    QVERIFY(Keys::tabTo(QStringLiteral("PU HTVA")));
    hears(QAccessible::EditableText, QStringLiteral("PU HTVA"));
    Keys::typeOver(QStringLiteral("50"));
    // A third one left as it came: the numbered documents will not hold it.
    QVERIFY(Keys::press(QStringLiteral("Ajouter une ligne")));
    hears(QAccessible::EditableText, QStringLiteral("Description"));
    // The lines are one stop of Tab as a whole, on the line being edited; the arrows choose the line.
    auto* lines = qobject_cast<QListView*>(Keys::tabTo([](QWidget* widget) {
        return widget == Keys::focused() && qobject_cast<QListView*>(widget)
            && widget->accessibleName() == QStringLiteral("Lignes");
    }));
    QVERIFY(lines);
    hears(QAccessible::List, QStringLiteral("Lignes"));
    QCOMPARE(lines->currentIndex().row(), 2);
    Keys::press(Qt::Key_Up);
    hearsRow(secondLine);
    Keys::press(Qt::Key_Tab);
    hears(QAccessible::EditableText, QStringLiteral("Description"));
    QCOMPARE(static_cast<QPlainTextEdit*>(Keys::focused())->toPlainText(), secondLine);
    typeNotes(QStringLiteral("Remarques imprimées"), QStringLiteral("Garantie 2 ans."));
    typeNotes(QStringLiteral("Note interne (non imprimée)"), QStringLiteral("Client pressé"));

    QVERIFY(Keys::press(QStringLiteral("Valider le devis")));
    QDialog* question = Keys::waitForDialog(sheet);
    QVERIFY(question);
    QVERIFY(Keys::press(QStringLiteral("Valider et numéroter")));
    keyboardBackOn(sheet);
    QVERIFY(Drive::find(QStringLiteral("Convertir en facture"), sheet));
    QVERIFY(Keys::press(QStringLiteral("Convertir en facture")));
    QVERIFY(Drive::find(QStringLiteral("Valider la facture"), sheet));
    QVERIFY(Keys::press(QStringLiteral("Valider la facture")));
    question = Keys::waitForDialog(sheet);
    QVERIFY(question);
    QVERIFY(Keys::press(QStringLiteral("Valider et numéroter")));
    keyboardBackOn(sheet);

    QVERIFY(Keys::fill(QStringLiteral("Montant reçu"), QStringLiteral("100"), sheet));
    QVERIFY(Keys::press(QStringLiteral("Enregistrer")));
    QVERIFY2(!Drive::textStartingWith(QStringLiteral("100,00\u00A0€ reçus le"), sheet).isEmpty(),
        qPrintable(Drive::describe(sheet)));
    leave(sheet, Qt::Key_Escape, window);
}

void KeyboardDay::anExpense()
{
    QWidget* window = m_computer.window();
    QVERIFY(openSection(QStringLiteral("Comptabilité")));
    QVERIFY(Keys::press(QStringLiteral("Dépenses")));
    QVERIFY(Keys::press(QStringLiteral("Ajouter une dépense")));
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Date"));
    QVERIFY(sheet);
    hears(QAccessible::NoRole, QStringLiteral("Date"));
    QVERIFY(Keys::fill(QStringLiteral("ex. Alientech, Total, Amazon…"), QStringLiteral("Alientech"), sheet));
    hears(QAccessible::EditableText, {});
    QVERIFY(Keys::fill(QStringLiteral("Base HTVA"), QStringLiteral("100"), sheet));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(!Drive::paintedRow(QStringLiteral("Alientech")).isEmpty());
}

void KeyboardDay::theSearch_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("query");
    QTest::addColumn<RecordType>("type");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("heard");

    const QString invoice = QStringLiteral("F%1-0001").arg(year());
    const QString quote = QStringLiteral("D%1-0001").arg(year());
    // From inside the billing section too, and from another section than the record's. The keyboard ends on the
    // opened record's row, read with the text given.
    QTest::newRow("the invoice, from the billing")
        << "Facturation" << invoice << RecordType::billingDocument << invoice << invoice;
    QTest::newRow("the quote") << "" << quote << RecordType::billingDocument << quote << quote;
    QTest::newRow("the client") << "" << lastName << RecordType::client << lastName << firstName;
    QTest::newRow("the vehicle") << "Comptabilité" << plate << RecordType::vehicle << "Golf"
                                 << "Volkswagen Golf";
    QTest::newRow("the job") << "" << plate << RecordType::job << "Golf"
                             << "Volkswagen Golf";
    QTest::newRow("the expense, from the clients")
        << "Clients" << QStringLiteral("Alientech") << RecordType::expense << "Alientech"
        << "Alientech";
}

void KeyboardDay::theSearch()
{
    QFETCH(QString, from);
    QFETCH(QString, query);
    QFETCH(RecordType, type);
    QFETCH(QString, row);
    QFETCH(QString, heard);
    QWidget* window = m_computer.window();
    if (!from.isEmpty())
        QVERIFY(openSection(from));

    Keys::press(Qt::Key_K, Qt::ControlModifier);
    QDialog* opened = sheetOpenedOn(QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"));
    auto* sheet = qobject_cast<SearchSheet*>(opened);
    QVERIFY(sheet);
    hears(QAccessible::EditableText, QStringLiteral("Rechercher"));
    Keys::typeOver(query);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->complete() && !sheet->hits().isEmpty(), Drive::patience);
    const QList<GlobalSearch::Hit> hits = sheet->hits();
    const auto wanted = std::find_if(hits.begin(), hits.end(),
        [type, &row](const GlobalSearch::Hit& hit) { return hit.record->type() == type && hit.title.contains(row); });
    QVERIFY(wanted != hits.end());
    // Down to the hit and back up to it: each hit chosen is heard, while the keyboard stays in the field.
    const int index = int(wanted - hits.begin());
    for (int step = 0; step <= index; ++step)
        Keys::press(Qt::Key_Down);
    Keys::press(Qt::Key_Up);
    QCOMPARE(sheet->selected(), index);
    QCOMPARE(Keys::focused(), sheet->field());
    const ScreenReader::Read chosen = ScreenReader::row(sheet->rows(), index);
    QCOMPARE(chosen.name, wanted->title);
    QVERIFY(chosen.selected);

    Keys::press(Qt::Key_Return);
    QTRY_VERIFY(!sheet->isVisible());
    // A record opened in a sheet of its own has the keyboard there; left, it goes to the record's row.
    if (type == RecordType::expense) {
        QDialog* form = sheetOpenedOn(QStringLiteral("Date"));
        QVERIFY(form);
        leave(form, Qt::Key_Escape, window);
    }
    keyboardBackOn(window);
    hearsRow(heard);
    hears(QAccessible::List, {});
    QVERIFY(Keys::focused() != Drive::find(QStringLiteral("Sections")));
}

void KeyboardDay::noMouseAndNoTab()
{
    QVERIFY2(m_mouse->count() == 0, qPrintable(m_mouse->last()));
    m_computer.quit();
    const QString store = storeFile();
    QVERIFY(!store.isEmpty());
    QCOMPARE(TestStore::sqlite(store, QStringLiteral("SELECT count(*) FROM Client")), QStringLiteral("1"));
    QCOMPARE(rowsWithATab(store), 0);
    QCOMPARE(
        TestStore::sqlite(store, QStringLiteral("SELECT firstName || '|' || lastName || '|' || company FROM Client")),
        firstName + u'|' + lastName + u'|' + company);

    // The quote and its invoice hold the job's line and the one typed; the line left empty is on neither.
    const auto context = TestStore::open(QFileInfo(store).absolutePath());
    QVERIFY(context);
    const auto documents = context->fetch<BillingDocument>();
    QCOMPARE(documents.size(), 2);
    for (const auto& document : documents) {
        QVERIFY(document->number());
        const QList<DocumentLine> lines = document->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).unitCents, 40000);
        QCOMPARE(lines.at(1).description, secondLine);
        QCOMPARE(lines.at(1).unitCents, 5000);
    }

    // The job's stock file, as its bytes were on the desk.
    const auto files = context->fetch<TuneFile>();
    QCOMPARE(files.size(), 1);
    const auto& stock = files.constFirst();
    QCOMPARE(stock->kind(), FileKind::original);
    QCOMPARE(stock->originalName(), stockName);
    QCOMPARE(
        stock->sha256(), QString::fromLatin1(QCryptographicHash::hash(stockBytes, QCryptographicHash::Sha256).toHex()));
    QVERIFY(stock->job());
    QCOMPARE(stock->job()->vehicle()->plate(), plate);
}

int main(int argc, char** argv)
{
    Workshop::prepareHome();
    QApplication application(argc, argv);
    KeyboardDay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KeyboardDay.moc"
