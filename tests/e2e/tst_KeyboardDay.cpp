#include "Drive.h"
#include "Keys.h"
#include "TestStore.h"
#include "Workshop.h"

#include "account/AuthStore.h"

#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>

// A workshop's day on the smallest laptop screen, with no window manager, lived with the keyboard alone: no mouse
// event reaches the program. Every sheet met opens with the keyboard on its first field, gives it back to the window
// that opened it when it closes, and no text box keeps a tab.
class KeyboardDay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void opensInTheLocalMode();
    // A client, typed in the sheet that Ctrl+N opens; a second one opened and left at once leaves nothing.
    void aClient();
    void aVehicle();
    // A job of that vehicle, typed in on its page, notes included.
    void aJob();
    void theBillingSettings();
    // A quote from the job, validated, turned into an invoice, validated, and part of it paid.
    void aQuoteAnInvoiceAndAPayment();
    void anExpense();
    void theSearch();
    // No mouse event reached the program, and the store holds no tab.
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

    Computer m_computer;
    std::unique_ptr<Keys::MouseWatch> m_mouse;
};

namespace {

const QString firstName = QStringLiteral("Julien");
const QString lastName = QStringLiteral("Lambert");
const QString company = QStringLiteral("Lambert Motorsport SRL");
const QString plate = QStringLiteral("1-ABC-234");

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
    m_computer.start();
    m_mouse = std::make_unique<Keys::MouseWatch>();
}

void KeyboardDay::cleanupTestCase()
{
    m_mouse.reset();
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
    QVERIFY(Keys::press(QStringLiteral("Utiliser en mode local, sans compte")));
    QTRY_COMPARE_WITH_TIMEOUT(m_computer.auth().phase(), AuthStore::Phase::local, Drive::patience);
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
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
    Keys::typeOver(firstName);
    QVERIFY(Keys::fill(QStringLiteral("Nom"), lastName, sheet));
    QVERIFY(Keys::fill(QStringLiteral("E-mail"), QStringLiteral("julien@lambert-motorsport.be"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Ville"), QStringLiteral("Namur"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Société"), company, sheet));
    typeNotes(QStringLiteral("Notes"), QStringLiteral("Client fidèle"));
    // Return in a field confirms the sheet.
    QVERIFY(Keys::tabTo(QStringLiteral("Ville")));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(Drive::find<QLabel>(company));

    // The client's editor, opened again from the client's page, and left with Escape: the client stays.
    QVERIFY(Keys::press(QStringLiteral("Modifier")));
    QWidget* edit = Keys::focused();
    QDialog* editor = sheetOpenedOn(QStringLiteral("Prénom"));
    QVERIFY(editor);
    leave(editor, Qt::Key_Escape, window, edit);
    QVERIFY(Drive::find<QLabel>(company));
}

void KeyboardDay::aVehicle()
{
    QWidget* window = m_computer.window();
    QVERIFY(Keys::press(QStringLiteral("Ajouter un véhicule")));
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Marque"));
    QVERIFY(sheet);
    Keys::typeOver(QStringLiteral("Volkswagen"));
    QVERIFY(Keys::fill(QStringLiteral("Modèle"), QStringLiteral("Golf"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Plaque"), plate, sheet));
    QVERIFY(
        Keys::fill(QStringLiteral("Calculateur moteur (ex. Bosch EDC17C64)"), QStringLiteral("Bosch EDC17C64"), sheet));
    typeNotes(QStringLiteral("Notes"), QStringLiteral("Jantes 18 pouces"));
    QVERIFY(Keys::tabTo(QStringLiteral("Plaque")));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(Drive::find<QLabel>(QStringLiteral("Bosch EDC17C64")));
}

void KeyboardDay::aJob()
{
    QVERIFY(Keys::press(QStringLiteral("Nouvelle reprogrammation")));
    QWidget* price = Drive::field(QStringLiteral("PRIX"));
    QVERIFY(price);
    QVERIFY(Keys::tabTo(price));
    Keys::typeOver(QStringLiteral("450"));
    typeNotes(QStringLiteral("Notes de travail"), QStringLiteral("Stage 1, EGR conservée"));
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
    QVERIFY(Keys::fill(QStringLiteral("ex. Alientech, Total, Amazon…"), QStringLiteral("Alientech"), sheet));
    QVERIFY(Keys::fill(QStringLiteral("Base HTVA"), QStringLiteral("100"), sheet));
    leave(sheet, Qt::Key_Return, window);
    QVERIFY(!Drive::paintedRow(QStringLiteral("Alientech")).isEmpty());
}

void KeyboardDay::theSearch()
{
    QWidget* window = m_computer.window();
    Keys::press(Qt::Key_K, Qt::ControlModifier);
    QDialog* sheet = sheetOpenedOn(QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"));
    QVERIFY(sheet);
    Keys::typeOver(lastName);
    leave(sheet, Qt::Key_Escape, window);
}

void KeyboardDay::noMouseAndNoTab()
{
    QVERIFY2(m_mouse->count() == 0, qPrintable(m_mouse->last()));
    m_computer.quit();
    const QString store = storeFile();
    QVERIFY(!store.isEmpty());
    QCOMPARE(TestStore::sqlite(store, QStringLiteral("SELECT count(*) FROM Client")), QStringLiteral("1"));
    QCOMPARE(rowsWithATab(store), 0);
}

int main(int argc, char** argv)
{
    Workshop::prepareHome();
    QApplication application(argc, argv);
    KeyboardDay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KeyboardDay.moc"
