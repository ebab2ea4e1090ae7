#include "WorkshopDay.h"

#include "Drive.h"
#include "Outside.h"

#include "platform/Money.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

// The day's purchase: a tool licence, with the supplier's invoice as its receipt.
const QString supplier = QStringLiteral("Alientech");
const QString reference = QStringLiteral("AT-2026-0412");
const QString details = QStringLiteral("Licence KESS3");
const QString receiptName = QStringLiteral("Alientech AT-2026-0412.pdf");
constexpr qint64 netCents = 10000;
constexpr qint64 vatCents = 2100;

QString desk(const QString& name)
{
    return QDir(Workshop::desk()).filePath(name);
}

bool writeReceipt(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.drawText(QPointF(72, 100), QStringLiteral("Alientech — Facture ") + reference);
    painter.drawText(QPointF(72, 130), details + QStringLiteral(" : 100,00 € HTVA, TVA 21 % 21,00 €"));
    return painter.end();
}

// The label of the quarter the program opens on: the one of today.
QString quarterLabel()
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("%1-T%2").arg(today.year()).arg((today.month() - 1) / 3 + 1);
}

// The accounting screen on the tab with the label.
bool showTab(const QString& tab)
{
    if (!Drive::find(QStringLiteral("COMPTABILITÉ"), nullptr, 1000) && !Drive::clickRow(QStringLiteral("Comptabilité")))
        return false;
    return Drive::click(Drive::find<QAbstractButton>(tab));
}

// The global search, opened by its keyboard shortcut, with the query typed; the first hit opened with Return.
bool search(const QString& query, const QString& hitTitle, const QString& hitKind)
{
    Drive::press(Qt::Key_K, Qt::ControlModifier);
    QDialog* sheet = Drive::dialog();
    QLineEdit* field = sheet
        ? Drive::find<QLineEdit>(QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"), sheet)
        : nullptr;
    if (!field || !Drive::type(field, query))
        return false;
    // The hits are painted rows: the title and, at the row's end, the kind.
    if (!Drive::paintedRow(hitTitle, sheet).join(u' ').contains(hitKind)) {
        qWarning().noquote() << Drive::describe(sheet);
        return false;
    }
    QTest::keyClick(field, Qt::Key_Return);
    return QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, Drive::patience);
}

} // namespace

void WorkshopDay::theAccounts()
{
    QVERIFY(writeReceipt(desk(receiptName)));

    // An expense typed in its form, with the supplier's invoice joined through the open panel.
    QVERIFY(Drive::clickRow(QStringLiteral("Comptabilité")));
    QVERIFY(showTab(QStringLiteral("Dépenses")));
    QVERIFY(Drive::click(QStringLiteral("Ajouter une dépense")));
    QDialog* form = Drive::dialog();
    QVERIFY(form);
    QVERIFY(Drive::type(QStringLiteral("ex. Alientech, Total, Amazon…"), supplier, form));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("N° de sa facture"), form), reference));
    QVERIFY(Drive::type(QStringLiteral("ex. Licence KESS3, carburant, pièces…"), details, form));
    QVERIFY(Drive::type(QStringLiteral("Base HTVA"), QStringLiteral("100"), form));
    // The VAT follows the net amount at the default rate of 21 %.
    QVERIFY(Drive::findNear(QStringLiteral("Total TVAC"), Money::format(netCents + vatCents), form));
    m_computer.panels.answerOpen({desk(receiptName)});
    QVERIFY(Drive::click(QStringLiteral("Joindre la facture du fournisseur (PDF, photo)…"), form));
    QVERIFY(Drive::find(receiptName, form));
    QVERIFY(Drive::find(QStringLiteral("Ouvrir"), form));
    QCOMPARE(m_computer.panels.openRequests().last().confirmLabel, QStringLiteral("Joindre"));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), form));
    QTRY_VERIFY(!form->isVisible());

    // Each tab with the day's figures.
    const QString purchases = Money::format(netCents);
    const QString deductible = Money::format(vatCents);
    QVERIFY(
        Drive::find(QStringLiteral("1 pièce · ") + purchases + QStringLiteral(" HTVA · TVA déductible ") + deductible));

    QVERIFY(showTab(QStringLiteral("TVA et résultat")));
    QVERIFY(Drive::findNear(QStringLiteral("ACHATS HTVA"), purchases));
    QVERIFY(Drive::findNear(QStringLiteral("Achats de services et biens divers (base)"), purchases));
    QVERIFY(Drive::findNear(QStringLiteral("TVA déductible"), deductible));
    QVERIFY(!Drive::textStartingWith(QStringLiteral("Date limite habituelle de la déclaration TVA")).isEmpty());
    QVERIFY(Drive::isShown(QStringLiteral("Période précédente")));

    QVERIFY(showTab(QStringLiteral("À encaisser")));
    QVERIFY(Drive::find(QStringLiteral("TOTAL À ENCAISSER")));
    QVERIFY(Drive::waitGone(QStringLiteral("Période précédente")));
    // What is still to be collected is the client's: the billing of the day leaves a part of its invoice unpaid.
    if (!Drive::isShown(QStringLiteral("Toutes vos factures validées sont payées 👌")))
        QVERIFY2(Drive::find(company, nullptr, 2000) || Drive::find(firstName + u' ' + lastName, nullptr, 2000),
            qPrintable(Drive::describe(m_computer.window())));

    QVERIFY(showTab(QStringLiteral("Listings")));
    QVERIFY(Drive::find(QStringLiteral("Listing annuel des clients assujettis %1").arg(QDate::currentDate().year())));
    // The client is Belgian: in the annual listing once billed at least 250 € this year, never in the intra-community
    // statement.
    QVERIFY(Drive::isShown(vatNumber)
        || Drive::isShown(QStringLiteral("Aucun client assujetti belge au-dessus de 250 € sur cette année.")));
    QVERIFY(!Drive::textStartingWith(QStringLiteral("Relevé intracommunautaire — ")).isEmpty());
    QVERIFY(Drive::find(QStringLiteral("Aucune prestation intracommunautaire sur cette période.")));
    QVERIFY(Drive::find(QStringLiteral("Ces listings sont inclus dans l\u2019export pour le comptable (CSV).")));

    // The accountant's package of the quarter, through the save panel; the program shows it in the file manager.
    QVERIFY(showTab(QStringLiteral("TVA et résultat")));
    const QString package = desk(QStringLiteral("Export comptable.zip"));
    m_computer.panels.answerSave(package);
    QVERIFY(Drive::click(QStringLiteral("Exporter pour le comptable")));
    QTRY_VERIFY_WITH_TIMEOUT(m_computer.workspace.revealed.contains(package), 60000);
    const Panels::SaveRequest asked = m_computer.panels.saveRequests().last();
    QCOMPARE(asked.suggestedName, QStringLiteral("Export comptable ") + quarterLabel() + QStringLiteral(".zip"));
    QCOMPARE(asked.fileTypes, QList<Panels::FileType>{Panels::FileType::zip});

    const QString folder = QStringLiteral("Export comptable ") + quarterLabel() + u'/';
    const Outside::Run listed = Outside::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
    QCOMPARE(listed.exitCode, 0);
    const QStringList entries = listed.output.split(u'\n', Qt::SkipEmptyParts);
    // The package names its files by the local day, which near midnight is not the UTC one.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString receiptCopy
        = folder + QStringLiteral("Achats/") + today + u' ' + supplier + u' ' + reference + QStringLiteral(".pdf");
    for (const QString& expected : {folder + QStringLiteral("Journal des ventes ") + quarterLabel() + ".csv",
             folder + QStringLiteral("Journal des achats ") + quarterLabel() + ".csv",
             folder + QStringLiteral("Encaissements ") + quarterLabel() + ".csv",
             folder + QStringLiteral("Balance âgée clients au ") + today + ".csv",
             folder + QStringLiteral("Récapitulatif TVA ") + quarterLabel() + ".csv", receiptCopy})
        QVERIFY2(entries.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + listed.output));

    // The copy of the receipt holds the bytes joined, and the purchase journal lists the expense.
    const QString unpacked = desk(QStringLiteral("Export comptable"));
    QDir(unpacked).removeRecursively();
    const Outside::Run opened
        = Outside::run(QStringLiteral("unzip"), {QStringLiteral("-q"), package, QStringLiteral("-d"), unpacked});
    QVERIFY2(opened.exitCode == 0, qPrintable(opened.output));
    QCOMPARE(Outside::sha256(QDir(unpacked).filePath(receiptCopy)), Outside::sha256(desk(receiptName)));
    QFile journal(QDir(unpacked).filePath(folder + QStringLiteral("Journal des achats ") + quarterLabel() + ".csv"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString purchaseLines = QString::fromUtf8(journal.readAll());
    for (const QString& expected : {supplier, reference, receiptName})
        QVERIFY2(purchaseLines.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + purchaseLines));

    const QString checker = Outside::validator(QStringLiteral("check-csv-zip.sh"));
    if (checker.isEmpty())
        QSKIP("the shared validators are not beside the project");
    // The files are what the accountant's spreadsheet reads: a BOM, UTF-8, ";" and CRLF between records, every row
    // as wide as the header up to a blank line and a shorter total row, with no line end after the last row. The
    // validator wants every record as wide as the header and a final CRLF: it may say nothing else.
    const Outside::Run checked = Outside::run(checker, {package});
    QVERIFY2(checked.exitCode == 0 || checked.exitCode == 1, qPrintable(checked.output));
    QVERIFY2(checked.output.contains(QStringLiteral("5 csv file(s)")), qPrintable(checked.output));
    static const QRegularExpression blankBeforeTotal(
        QStringLiteral(R"(^ERROR .+\.csv: record \d+ has 0 fields, header has \d+$)"));
    static const QRegularExpression noFinalLineEnd(
        QStringLiteral(R"(^WARN .+\.csv: last record not terminated by CRLF$)"));
    for (const QString& line : checked.output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString said = line.trimmed();
        if (said.startsWith(QStringLiteral("ERROR")) || said.startsWith(QStringLiteral("WARN")))
            QVERIFY2(
                blankBeforeTotal.match(said).hasMatch() || noFinalLineEnd.match(said).hasMatch(), qPrintable(said));
    }
}

void WorkshopDay::searching()
{

    // The client by his name.
    QVERIFY(search(lastName, firstName + u' ' + lastName, QStringLiteral("CLIENT")));
    QTRY_COMPARE(m_computer.window()->windowTitle(), QStringLiteral("Clients"));
    QVERIFY(Drive::find(company));

    // The vehicle by its plate, typed as a person types it.
    QVERIFY(search(plate.toLower(), vehicleBrand + u' ' + vehicleModel + QStringLiteral(" · ") + plate,
        QStringLiteral("VÉHICULE")));
    QTRY_COMPARE(m_computer.window()->windowTitle(), QStringLiteral("Véhicules"));
    QVERIFY(Drive::find(QStringLiteral("Bosch EDC17C64")));

    // The expense by its supplier: its form opens on it.
    QVERIFY(search(supplier.toLower(), supplier, QStringLiteral("DÉPENSE")));
    QDialog* form = Drive::dialog();
    QVERIFY(form);
    QVERIFY(Drive::find(supplier, form));
    QVERIFY(Drive::find(receiptName, form));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), form));
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(m_computer.window()->windowTitle(), QStringLiteral("Comptabilité"));
}

void NextMorning::theAccounts()
{
    // The expense, found again by its supplier's invoice number, with its receipt: the stored copy opens.
    QVERIFY(search(reference, supplier, QStringLiteral("DÉPENSE")));
    QDialog* form = Drive::dialog();
    QVERIFY(form);
    QVERIFY(Drive::find(supplier, form));
    QVERIFY(Drive::find(details, form));
    QVERIFY(Drive::findNear(QStringLiteral("Total TVAC"), Money::format(netCents + vatCents), form));
    QVERIFY(Drive::find(receiptName, form));
    const qsizetype before = m_computer.workspace.openedFiles.size();
    QVERIFY(Drive::click(QStringLiteral("Ouvrir"), form));
    QTRY_COMPARE(m_computer.workspace.openedFiles.size(), before + 1);
    QCOMPARE(Outside::sha256(m_computer.workspace.openedFiles.last()), Outside::sha256(desk(receiptName)));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), form));
    QTRY_VERIFY(!form->isVisible());

    // The quarter's figures count it.
    QVERIFY(showTab(QStringLiteral("Dépenses")));
    QVERIFY(Drive::find(QStringLiteral("1 pièce · ") + Money::format(netCents)
        + QStringLiteral(" HTVA · TVA déductible ") + Money::format(vatCents)));
}
