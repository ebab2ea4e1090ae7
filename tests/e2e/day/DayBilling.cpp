#include "WorkshopDay.h"

#include "Drive.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The workshop as its billing settings name it.
const QString workshop = QStringLiteral("Atelier Delvaux Performance SRL");
const QString manager = QStringLiteral("Marc Delvaux");
const QString workshopStreet = QStringLiteral("Rue de l’Industrie 14");
const QString workshopPostalCode = QStringLiteral("4000");
const QString workshopCity = QStringLiteral("Liège");
const QString workshopVat = QStringLiteral("BE0765432146");
const QString workshopMail = QStringLiteral("facturation@delvaux-performance.be");
const QString workshopPhone = QStringLiteral("+32 4 123 45 67");
// Typed in groups, as it stands on a bank statement; the documents print it so, the payment code without the spaces.
const QString ibanTyped = QStringLiteral("BE68 5390 0754 7034");
const QString iban = QStringLiteral("BE68539007547034");
const QString bic = QStringLiteral("GKCCBEBB");

// The price typed on the day's job sheet, VAT included, and what the job's vehicle shows on the documents.
constexpr double jobPriceEuros = 450;
const QString jobVehicleLine = QStringLiteral("Volkswagen Golf · 2.0 TDI 150 · 1-ABC-234");
const QString jobVehicleLabel = QStringLiteral("Volkswagen Golf · 1-ABC-234 · WVWZZZAUZHW123456");

// The client pays part of the invoice by transfer, then part of the job is taken back by a credit note: its one line
// at this price before VAT.
constexpr qint64 paidCents = 10000;
const QString paidTyped = QStringLiteral("100");
constexpr qint64 creditNetCents = 5000;
const QString creditNetTyped = QStringLiteral("50");

// The draft the day leaves in the billing list for the end of the day to delete: a quote for the client, with one
// line, never validated. The list shows it under its kind's draft title.
const QString leftDraftTitle = QStringLiteral("Devis — brouillon");
const QString leftDraftLine = QStringLiteral("Stage 2 et pot d’échappement sport");
constexpr qint64 leftDraftNetCents = 80000;
const QString leftDraftNetTyped = QStringLiteral("800");

QString year()
{
    return QString::number(QDate::currentDate().year());
}

QString quoteNumber()
{
    return QStringLiteral("D%1-0001").arg(year());
}

QString invoiceNumber()
{
    return QStringLiteral("F%1-0001").arg(year());
}

// The Belgian structured reference of the year's first invoice: the year's two digits and the counter, then their
// remainder by 97.
QString firstReference()
{
    const qint64 base = qint64(QDate::currentDate().year() % 100) * 100000000 + 1;
    const qint64 check = base % 97 == 0 ? 97 : base % 97;
    const QString digits
        = QStringLiteral("%1%2").arg(base, 10, 10, QLatin1Char('0')).arg(check, 2, 10, QLatin1Char('0'));
    return QStringLiteral("+++%1/%2/%3+++").arg(digits.left(3), digits.mid(3, 4), digits.mid(7));
}

QString creditNumber()
{
    return QStringLiteral("NC%1-0001").arg(year());
}

qint64 roundedCents(double cents)
{
    return qint64(std::llround(cents));
}

// The job's price is VAT included: the invoice's line holds it before VAT at 21 %.
qint64 jobNetCents()
{
    return roundedCents(jobPriceEuros * 100.0 / 1.21);
}

qint64 withVat(qint64 netCents)
{
    return netCents + roundedCents(double(netCents) * 21.0 / 100.0);
}

qint64 invoiceTotalCents()
{
    return withVat(jobNetCents());
}

qint64 creditTotalCents()
{
    return withVat(creditNetCents);
}

qint64 dueCents()
{
    return invoiceTotalCents() - paidCents - creditTotalCents();
}

// An amount as the screens and the documents write it: "1 234,56 €" with a narrow no-break space between
// thousands and a no-break space before the sign.
QString euros(qint64 cents)
{
    QString units = QString::number(cents / 100);
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, QChar(0x202F));
    return units + u',' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')) + QChar(0x00A0) + u'€';
}

// An amount as the electronic invoice writes it: 121.00.
QString ublAmount(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// An amount as the payment code writes it: EUR121.00.
QString epcAmount(qint64 cents)
{
    return QStringLiteral("EUR") + ublAmount(cents);
}

// A date as the screens write it without the time: "15 déc. 2026".
QString shownDate(const QDate& date)
{
    static const QStringList months{QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
        QStringLiteral("avr."), QStringLiteral("mai"), QStringLiteral("juin"), QStringLiteral("juil."),
        QStringLiteral("août"), QStringLiteral("sept."), QStringLiteral("oct."), QStringLiteral("nov."),
        QStringLiteral("déc.")};
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(months.at(date.month() - 1)).arg(date.year());
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, int timeout = 180000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeout))
        return {-1, program + QStringLiteral(" did not start")};
    process.waitForFinished(timeout);
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// The shared validators' script, or nothing when the folder is not beside the project.
QString validator(const QString& script)
{
    const QString shared = TestPaths::sharedDir();
    const QString path = QDir(shared).filePath(QStringLiteral("validators/") + script);
    if (shared.isEmpty() || !QFileInfo::exists(path)) {
        qWarning().noquote() << "the shared validators are not beside the project:" << script << "not run";
        return {};
    }
    return path;
}

QString pdfText(const QString& path)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).output;
}

// The text of a PDF with its no-break spaces read as the spaces they show.
QString spaced(QString text)
{
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x202F), u' ');
    return text;
}

// Each expected text is found after the one before, spaces of any kind alike; the first one missing, or nothing.
QString missingInOrder(const QString& text, const QStringList& expected)
{
    const QString read = spaced(text);
    qsizetype at = 0;
    for (const QString& part : expected) {
        const qsizetype found = read.indexOf(spaced(part), at);
        if (found < 0)
            return part;
        at = found + part.size();
    }
    return {};
}

QString deskPath(const QString& name)
{
    return QDir(Workshop::desk()).filePath(name);
}

// The structured reference the day's invoice carries, read back from its PDF on the desk.
QString referenceInPdf(const QString& path)
{
    static const QRegularExpression reference(QStringLiteral(R"(\+\+\+\d{3}/\d{4}/\d{5}\+\+\+)"));
    return reference.match(pdfText(path)).captured();
}

QString invoicePdf()
{
    return deskPath(invoiceNumber() + QStringLiteral(".pdf"));
}

// The payment code printed on the invoice reads, byte for byte, the transfer of that amount to the workshop.
void checkPaymentCode(const QString& pdf, qint64 cents, const QString& reference)
{
    const QString check = validator(QStringLiteral("check-epc-qr.sh"));
    if (check.isEmpty())
        return;
    const QString expected = pdf + QStringLiteral(".epc.txt");
    QFile payload(expected);
    QVERIFY(payload.open(QIODevice::WriteOnly));
    payload.write(QStringList{QStringLiteral("BCD"), QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("SCT"),
        bic, workshop, iban, epcAmount(cents), QString(), QString(), reference}
                      .join(u'\n')
                      .toUtf8());
    payload.close();
    const Run checked = run(check, {pdf, expected});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
}

// The rows of the billing list, as painted: number, buyer, total with VAT and status of each numbered document.
void checkListedDocuments()
{
    const QStringList invoice = Drive::paintedRow(invoiceNumber());
    QVERIFY2(invoice.contains(WorkshopDay::company) && invoice.contains(euros(invoiceTotalCents()))
            && invoice.contains(QStringLiteral("À PAYER")),
        qPrintable(invoice.join(u'\n')));
    const QStringList credit = Drive::paintedRow(creditNumber());
    QVERIFY2(credit.contains(WorkshopDay::company) && credit.contains(euros(creditTotalCents()))
            && credit.contains(QStringLiteral("ÉMISE")),
        qPrintable(credit.join(u'\n')));
    const QStringList quote = Drive::paintedRow(quoteNumber());
    QVERIFY2(quote.contains(WorkshopDay::company) && quote.contains(euros(invoiceTotalCents()))
            && quote.contains(QStringLiteral("FACTURÉ")),
        qPrintable(quote.join(u'\n')));
}

} // namespace

void WorkshopDay::billingTheJob()
{
    QWidget* window = m_computer.window();
    QVERIFY(window);
    const QDate today = QDate::currentDate();

    // The billing settings, from the billing screen's gear, filled in as the workshop's papers say.
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY2(Drive::find(QStringLiteral("Devis, factures, notes de crédit")), qPrintable(Drive::describe(window)));
    QVERIFY(Drive::click(QStringLiteral("Réglages de facturation")));
    QDialog* settings = Drive::dialog();
    QVERIFY(settings);
    QVERIFY(Drive::find(QStringLiteral("RÉGLAGES DE FACTURATION"), settings));
    QVERIFY2(Drive::find(QStringLiteral("À compléter avant de valider un document : raison sociale, adresse, numéro de "
                                        "TVA / d’entreprise, IBAN."),
                 settings),
        qPrintable(Drive::describe(settings)));
    QVERIFY(Drive::type(QStringLiteral("Raison sociale"), workshop, settings));
    QVERIFY(Drive::type(QStringLiteral("Nom du responsable"), manager, settings));
    QVERIFY(Drive::type(QStringLiteral("Rue et numéro"), workshopStreet, settings));
    QVERIFY(Drive::type(QStringLiteral("Code postal"), workshopPostalCode, settings));
    QVERIFY(Drive::type(QStringLiteral("Ville"), workshopCity, settings));
    QVERIFY(Drive::find<QLineEdit>(QStringLiteral("Belgique"), settings));
    QVERIFY(Drive::type(QStringLiteral("N° TVA / entreprise (BE0123456789)"), workshopVat, settings));
    QVERIFY(Drive::type(QStringLiteral("E-mail"), workshopMail, settings));
    QVERIFY(Drive::type(QStringLiteral("Téléphone"), workshopPhone, settings));
    QVERIFY(Drive::type(QStringLiteral("IBAN"), ibanTyped, settings));
    QVERIFY(Drive::type(QStringLiteral("BIC"), bic, settings));
    QVERIFY2(Drive::waitGone(QStringLiteral("À compléter avant de valider un document"), settings),
        qPrintable(Drive::describe(settings)));
    QVERIFY(
        Drive::choose(Drive::field(QStringLiteral("Régime de TVA par défaut"), settings), QStringLiteral("TVA belge")));
    QVERIFY(Drive::choose(Drive::field(QStringLiteral("Taux de TVA par défaut"), settings), QStringLiteral("21 %")));
    QVERIFY(Drive::find(QStringLiteral("Échéance des factures : 15 jours"), settings));
    // Nothing is numbered yet in this library: each series starts at 1 this year.
    for (const QString& next : {quoteNumber(), invoiceNumber(), creditNumber()})
        QVERIFY2(Drive::find(next, settings), qPrintable(Drive::describe(settings)));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), settings));
    QVERIFY(Drive::waitGone(QStringLiteral("RÉGLAGES DE FACTURATION")));

    // A quote drafted from the day's job, on its job sheet.
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY2(Drive::clickRow(WorkshopDay::plate), qPrintable(Drive::describe(window)));
    QVERIFY2(Drive::clickAndPick(QStringLiteral("Facturer"), QStringLiteral("Créer un devis")),
        qPrintable(Drive::describe(window)));
    QDialog* sheet = Drive::dialog();
    QVERIFY(sheet);
    QVERIFY2(Drive::find(QStringLiteral("BROUILLON"), sheet), qPrintable(Drive::describe(sheet)));
    QVERIFY(Drive::paintedTexts(sheet).contains(QStringLiteral("DEVIS")));
    QVERIFY(Drive::find(WorkshopDay::company, sheet));
    QVERIFY(Drive::find(QStringLiteral("TVA : ") + WorkshopDay::vatNumber, sheet));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total HTVA"), sheet), euros(jobNetCents()));
    QCOMPARE(Drive::textBesides(QStringLiteral("TVA 21 % sur ") + euros(jobNetCents()), sheet),
        euros(invoiceTotalCents() - jobNetCents()));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total TVAC"), sheet), euros(invoiceTotalCents()));
    QVERIFY(!Drive::isShown(QStringLiteral("Reste à payer"), sheet));

    QVERIFY(Drive::click(QStringLiteral("Valider le devis"), sheet));
    QVERIFY(Drive::answer(QStringLiteral("Valider et numéroter")).startsWith(QStringLiteral("Valider ce devis ?")));
    QVERIFY2(Drive::find(quoteNumber(), sheet), qPrintable(Drive::describe(sheet)));
    QVERIFY(Drive::find(QStringLiteral("Émis le ") + shownDate(today), sheet));
    QVERIFY(Drive::find(QStringLiteral("· valable jusqu’au ") + shownDate(today.addDays(30)), sheet));
    QTRY_VERIFY2(Drive::paintedTexts(sheet).contains(QStringLiteral("ENVOYÉ")),
        qPrintable(Drive::paintedTexts(sheet).join(u'\n')));

    // The quote turned into an invoice, which the same sheet shows, then validated.
    QVERIFY(Drive::click(QStringLiteral("Convertir en facture"), sheet));
    QVERIFY2(Drive::find(QStringLiteral("Issue du devis ") + quoteNumber(), sheet), qPrintable(Drive::describe(sheet)));
    QTRY_VERIFY(Drive::paintedTexts(sheet).contains(QStringLiteral("FACTURE")));
    QVERIFY(Drive::find(QStringLiteral("BROUILLON"), sheet));
    QVERIFY(Drive::isShown(QStringLiteral("Client assujetti belge : depuis le 1er janvier 2026, la facture doit aussi "
                                          "être transmise au format électronique Peppol (le PDF seul ne suffit pas). "
                                          "Après validation, exportez le fichier « Peppol (UBL) » et transmettez-le "
                                          "via votre plateforme Peppol."),
        sheet));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total TVAC"), sheet), euros(invoiceTotalCents()));
    QVERIFY(Drive::click(QStringLiteral("Valider la facture"), sheet));
    QVERIFY(
        Drive::answer(QStringLiteral("Valider et numéroter")).startsWith(QStringLiteral("Valider cette facture ?")));
    QVERIFY2(Drive::find(invoiceNumber(), sheet), qPrintable(Drive::describe(sheet)));
    QVERIFY(Drive::find(QStringLiteral("· échéance ") + shownDate(today.addDays(15)), sheet));
    QCOMPARE(Drive::textBesides(QStringLiteral("Reste à payer"), sheet), euros(invoiceTotalCents()));
    QTRY_VERIFY(Drive::paintedTexts(sheet).contains(QStringLiteral("À PAYER")));
    const QString reference = Drive::textBesides(QStringLiteral("COMMUNICATION STRUCTURÉE"), sheet);
    QCOMPARE(reference, firstReference());
    if (const QString ogm = validator(QStringLiteral("check-be-ogm.sh")); !ogm.isEmpty()) {
        const Run check = run(ogm, {reference});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    // The invoice's PDF, through the save panel: its text, its pages and its payment code.
    const QString pdf = invoicePdf();
    m_computer.panels.answerSave(pdf);
    QVERIFY(Drive::click(QStringLiteral("PDF"), sheet));
    QTRY_VERIFY_WITH_TIMEOUT(m_computer.workspace.openedFiles.contains(pdf), Drive::patience);
    QCOMPARE(m_computer.panels.saveRequests().last().suggestedName,
        invoiceNumber() + QStringLiteral(" — ") + WorkshopDay::company + QStringLiteral(".pdf"));
    const QString printed = pdfText(pdf);
    const QString missing = missingInOrder(printed,
        {QStringLiteral("FACTURE"), invoiceNumber(), QStringLiteral("Date : ") + today.toString(u"dd/MM/yyyy"),
            QStringLiteral("Échéance : ") + today.addDays(15).toString(u"dd/MM/yyyy"), workshop, WorkshopDay::company,
            WorkshopDay::vatNumber, QStringLiteral("Véhicule : ") + jobVehicleLabel,
            QStringLiteral("Suivant notre devis ") + quoteNumber(), QStringLiteral("DESCRIPTION"), jobVehicleLine,
            QStringLiteral("Total HTVA"), euros(jobNetCents()), QStringLiteral("TOTAL TVAC"),
            euros(invoiceTotalCents()), QStringLiteral("PAIEMENT"),
            QStringLiteral("À régler avant le ") + shownDate(today.addDays(15)) + QStringLiteral(" par virement :"),
            QStringLiteral("IBAN : ") + ibanTyped, QStringLiteral("BIC : ") + bic,
            QStringLiteral("Communication : ") + reference, QStringLiteral("Scannez pour payer"),
            workshop + QStringLiteral(" · ") + workshopStreet});
    if (!missing.isEmpty())
        qWarning().noquote() << printed;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the PDF does not show ") + missing));
    if (const QString check = validator(QStringLiteral("check-pdf.sh")); !check.isEmpty()) {
        const Run checked = run(
            check, {QStringLiteral("--require-embedded"), QStringLiteral("--expect-pages"), QStringLiteral("1"), pdf});
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
    }
    checkPaymentCode(pdf, invoiceTotalCents(), reference);
    if (QTest::currentTestFailed())
        return;

    // Its electronic form, through the save panel too.
    const QString invoiceUbl = deskPath(invoiceNumber() + QStringLiteral(".xml"));
    m_computer.panels.answerSave(invoiceUbl);
    QVERIFY(Drive::click(QStringLiteral("Peppol (UBL)"), sheet));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(invoiceUbl).size() > 0, Drive::patience);

    // The client pays part of it by transfer.
    QVERIFY(Drive::type(Drive::besides(QStringLiteral("Montant reçu"), "QLineEdit", sheet), paidTyped));
    QVERIFY(Drive::click(QStringLiteral("Enregistrer"), sheet));
    QVERIFY2(Drive::find(euros(paidCents) + QStringLiteral(" reçus le ") + shownDate(today), sheet),
        qPrintable(Drive::describe(sheet)));
    QCOMPARE(Drive::textBesides(QStringLiteral("Reste à payer"), sheet), euros(invoiceTotalCents() - paidCents));
    // Its badge, at the head of the sheet scrolled down to the payment.
    Drive::scrollToTop(sheet);
    QVERIFY2(Drive::paintedTexts(sheet).contains(QStringLiteral("À PAYER")),
        qPrintable(Drive::paintedTexts(sheet).join(u'|')));

    // Part of the job is taken back: a credit note of the invoice, its line brought down to the part credited.
    QVERIFY(Drive::click(QStringLiteral("Note de crédit"), sheet));
    QVERIFY2(
        Drive::find(
            QStringLiteral("Crédite la facture ") + invoiceNumber() + QStringLiteral(" du ") + shownDate(today), sheet),
        qPrintable(Drive::describe(sheet)));
    QVERIFY(Drive::find(QStringLiteral("BROUILLON"), sheet));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total crédité TVAC"), sheet), euros(invoiceTotalCents()));
    QVERIFY(Drive::type(Drive::besides(QStringLiteral("PU HTVA"), "QLineEdit", sheet), creditNetTyped));
    QTRY_COMPARE(Drive::textBesides(QStringLiteral("Total crédité TVAC"), sheet), euros(creditTotalCents()));
    QVERIFY(Drive::click(QStringLiteral("Valider la note"), sheet));
    QVERIFY(Drive::answer(QStringLiteral("Valider et numéroter"))
                .startsWith(QStringLiteral("Valider cette note de crédit ?")));
    QVERIFY2(Drive::find(creditNumber(), sheet), qPrintable(Drive::describe(sheet)));
    QTRY_VERIFY(Drive::paintedTexts(sheet).contains(QStringLiteral("ÉMISE")));
    // The card of its refund, at the end of the sheet.
    Drive::scrollToBottom(sheet);
    QVERIFY2(Drive::paintedTexts(sheet).contains(QStringLiteral("REMBOURSEMENT")),
        qPrintable(Drive::paintedTexts(sheet).join(u'|')));
    const QString creditUbl = deskPath(creditNumber() + QStringLiteral(".xml"));
    m_computer.panels.answerSave(creditUbl);
    QVERIFY(Drive::click(QStringLiteral("Peppol (UBL)"), sheet));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(creditUbl).size() > 0, Drive::patience);

    QVERIFY(Drive::click(QStringLiteral("Fermer"), sheet));
    QVERIFY(Drive::waitGone(QStringLiteral("Fermer")));

    // The billing list as the accountant reads it: what is left to collect and each document's status.
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY2(Drive::find(euros(dueCents()) + QStringLiteral(" à encaisser")), qPrintable(Drive::describe(window)));
    checkListedDocuments();
    if (QTest::currentTestFailed())
        return;

    // The invoice in the editor beside the list: credited in part, paid in part, still to be paid.
    QVERIFY(Drive::clickPaintedRow(invoiceNumber()));
    QVERIFY2(Drive::find(QStringLiteral("Créditée à hauteur de ") + euros(creditTotalCents())),
        qPrintable(Drive::describe(window)));
    QCOMPARE(Drive::textBesides(QStringLiteral("Reste à payer")), euros(dueCents()));
    QVERIFY(Drive::find(euros(paidCents) + QStringLiteral(" reçus le ") + shownDate(today)));

    // Printed again, its payment code asks for what is left.
    const QString duePdf = deskPath(invoiceNumber() + QStringLiteral(" (solde).pdf"));
    m_computer.panels.answerSave(duePdf);
    QVERIFY(Drive::click(QStringLiteral("PDF")));
    QTRY_VERIFY_WITH_TIMEOUT(m_computer.workspace.openedFiles.contains(duePdf), Drive::patience);
    checkPaymentCode(duePdf, dueCents(), reference);
    if (QTest::currentTestFailed())
        return;

    // Its electronic form again: what was paid stands as prepaid, the rest as payable.
    const QString dueUbl = deskPath(invoiceNumber() + QStringLiteral(" (solde).xml"));
    m_computer.panels.answerSave(dueUbl);
    QVERIFY(Drive::click(QStringLiteral("Peppol (UBL)")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dueUbl).size() > 0, Drive::patience);
    QFile due(dueUbl);
    QVERIFY(due.open(QIODevice::ReadOnly));
    const QString dueXml = QString::fromUtf8(due.readAll());
    for (const QString& amount :
        {QStringLiteral("<cbc:PrepaidAmount currencyID=\"EUR\">%1</cbc:PrepaidAmount>").arg(ublAmount(paidCents)),
            QStringLiteral("<cbc:PayableAmount currencyID=\"EUR\">%1</cbc:PayableAmount>")
                .arg(ublAmount(invoiceTotalCents() - paidCents))})
        QVERIFY2(dueXml.contains(amount), qPrintable(amount));

    // The three electronic documents pass the schema and the EN 16931 and Peppol rules, in one run.
    if (const QString ubl = validator(QStringLiteral("validate-ubl.sh")); !ubl.isEmpty()) {
        const Run checked = run(
            ubl, {QStringLiteral("--peppol-rules"), QStringLiteral("3.0.21"), invoiceUbl, creditUbl, dueUbl}, 300000);
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.output));
        QCOMPARE(checked.output.count(QStringLiteral("PASS ")), 3);
    }

    // A second quote for the client, left as a draft for later.
    QVERIFY(Drive::clickAndPick(QStringLiteral("Nouveau devis ou nouvelle facture"), QStringLiteral("Nouveau devis")));
    QVERIFY(Drive::find(QStringLiteral("BROUILLON")));
    QVERIFY(Drive::choose(Drive::find<QComboBox>(QStringLiteral("Choisir…")),
        WorkshopDay::firstName + u' ' + WorkshopDay::lastName + QStringLiteral(" — ") + WorkshopDay::company));
    QVERIFY(Drive::click(QStringLiteral("Ajouter une ligne")));
    QVERIFY(Drive::type(Drive::find<QPlainTextEdit>(QStringLiteral("Description")), leftDraftLine));
    QVERIFY(Drive::type(Drive::besides(QStringLiteral("PU HTVA"), "QLineEdit"), leftDraftNetTyped));
    QTRY_COMPARE(Drive::textBesides(QStringLiteral("Total TVAC")), euros(withVat(leftDraftNetCents)));
    // Its row, found by its total: in the narrow list of the smallest screen the title and the client are cut short,
    // as the list cuts a text too long for its line; on a larger one they stand whole.
    const QStringList draftRow = Drive::paintedRow(euros(withVat(leftDraftNetCents)));
    const bool narrowList = window->screen()->size().width() < 1280;
    const auto shows = [&](const QString& text) {
        return std::any_of(draftRow.begin(), draftRow.end(), [&](const QString& painted) {
            return painted == text
                || (narrowList && painted.size() > 4 && painted.endsWith(u'…') && text.startsWith(painted.chopped(1)));
        });
    };
    QVERIFY2(shows(leftDraftTitle) && shows(WorkshopDay::company) && draftRow.contains(QStringLiteral("BROUILLON")),
        qPrintable(draftRow.join(u'\n')));
}

void NextMorning::theBilling()
{
    QWidget* window = m_computer.window();
    QVERIFY(window);
    const QDate today = QDate::currentDate();

    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY2(Drive::find(euros(dueCents()) + QStringLiteral(" à encaisser")), qPrintable(Drive::describe(window)));
    checkListedDocuments();
    if (QTest::currentTestFailed())
        return;

    // The invoice: its number, its reference, what was paid and credited, what is left.
    QVERIFY(Drive::clickPaintedRow(invoiceNumber()));
    QVERIFY2(Drive::find(QStringLiteral("Issue du devis ") + quoteNumber()), qPrintable(Drive::describe(window)));
    QVERIFY(Drive::find(invoiceNumber()));
    QVERIFY(Drive::find(QStringLiteral("Émis le ") + shownDate(today)));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total TVAC")), euros(invoiceTotalCents()));
    QCOMPARE(Drive::textBesides(QStringLiteral("Reste à payer")), euros(dueCents()));
    QVERIFY(Drive::find(QStringLiteral("Créditée à hauteur de ") + euros(creditTotalCents())));
    QVERIFY(Drive::find(euros(paidCents) + QStringLiteral(" reçus le ") + shownDate(today)));
    QVERIFY(Drive::paintedTexts(window).contains(QStringLiteral("À PAYER")));
    const QString reference = Drive::textBesides(QStringLiteral("COMMUNICATION STRUCTURÉE"));
    QVERIFY2(!reference.isEmpty(), qPrintable(Drive::describe(window)));
    QCOMPARE(reference, referenceInPdf(invoicePdf()));

    // The workshop's settings are kept, and each series goes on from the number the day gave last.
    QVERIFY(Drive::click(QStringLiteral("Réglages de facturation")));
    QDialog* settings = Drive::dialog();
    QVERIFY(settings);
    for (const QString& kept : {workshop, workshopStreet, workshopCity, workshopVat, ibanTyped, bic})
        QVERIFY2(Drive::find<QLineEdit>(kept, settings), qPrintable(kept));
    QVERIFY(!Drive::isShown(QStringLiteral("À compléter avant de valider un document"), settings));
    for (const QString& next : {QStringLiteral("D%1-0002").arg(year()), QStringLiteral("F%1-0002").arg(year()),
             QStringLiteral("NC%1-0002").arg(year())})
        QVERIFY2(Drive::find(next, settings), qPrintable(Drive::describe(settings)));
    QVERIFY(Drive::click(QStringLiteral("Terminé"), settings));
    QVERIFY(Drive::waitGone(QStringLiteral("RÉGLAGES DE FACTURATION")));

    // The credit note, for the part taken back.
    QVERIFY(Drive::clickPaintedRow(creditNumber()));
    QVERIFY2(Drive::find(
                 QStringLiteral("Crédite la facture ") + invoiceNumber() + QStringLiteral(" du ") + shownDate(today)),
        qPrintable(Drive::describe(window)));
    QCOMPARE(Drive::textBesides(QStringLiteral("Total crédité TVAC")), euros(creditTotalCents()));
    QVERIFY(Drive::paintedTexts(window).contains(QStringLiteral("ÉMISE")));
}
