/*
 * Prints invoices, a credit note and job sheets to real PDF files and reads them back with outside
 * programs: pdftotext for the words, pdfinfo and the validator scripts for the structure, zbarimg
 * for the payment code. Each test builds its document from the fixtures, writes it through
 * PDFRenderer under a file name of its own in the output directory, and then checks the file
 * through run(), text() or checkPdf(). The Arabic test also compares pixels, because extracted
 * text alone does not show whether letters were joined. The output directory is set once, before
 * the first test.
 */
#include "PrintFixtures.h"
#include "SheetFixtures.h"
#include "TestPaths.h"

#include "billing/PaymentQR.h"
#include "print/DocumentPDF.h"
#include "print/JobSheet.h"
#include "print/PDFRenderer.h"
#include "print/PowerCurveSheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace PrintFixtures;

namespace {

struct Run {
    // Stays at -1 for a program that crashed, so that a comparison with 0 fails.
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends or two minutes have passed; no event loop is needed.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error messages join the normal output, so a failing validator's explanation reaches the test
    // log through Run::output. This has to be set before start().
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(120000);
    return {
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

QString text(const QString& path)
{
    // The last argument, “-”, makes pdftotext write to standard output instead of a file beside
    // the PDF. The -layout option keeps the text placed as on the page, which the searches in
    // order rely on.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).output;
}

// Each expected text appears after the one before.
QString missingInOrder(const QString& text, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& part : expected) {
        const qsizetype found = text.indexOf(part, at);
        if (found < 0)
            return part;
        // The search resumes after the match, so a text listed twice must be printed twice:
        // invoice() expects “Suite page suivante…” once before page 2 and again before page 3.
        at = found + part.size();
    }
    // Empty means that nothing is missing. Otherwise the first part not found is returned, which
    // the callers print in front of the whole text.
    return {};
}

// The pixels whose grey levels differ clearly.
qsizetype differingPixels(const QImage& a, const QImage& b)
{
    // The loops run over the size of a, so both images must have the same size. A grey difference
    // of 64 or less, out of 255, is not counted, which keeps slight differences in smoothed edges
    // out of the result.
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64)
                ++count;
    return count;
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase() before the others; paymentCode_data()
// only supplies the rows for paymentCode().
class TestPrintedFiles : public QObject {
    Q_OBJECT

private slots:
    // A skip here skips all the tests of the class. The tools that only the payment code needs are
    // looked for in paymentCode(), so that their absence skips that test alone.
    void initTestCase()
    {
        if (TestPaths::sharedDir().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QSKIP("the validators or their tools are not installed");
        m_out = TestPaths::outputDir(QStringLiteral("printed"));
    }

    void invoice()
    {
        QList<DocumentLine> lines = shortLines(38);
        // The dash, the arrow and the curly quotes lie outside Latin-1, so this line also checks
        // that such characters are printed and can be extracted again.
        lines[0].description = QStringLiteral("Ligne 1 : stage 1 — gain → “+30 ch”");
        const auto doc = document(DocumentKind::invoice, lines, QStringLiteral("F2026-0042"));
        doc->setDueDate(day(2026, 3, 20));
        doc->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        doc->setVehicleLabel(QStringLiteral("Volkswagen Golf · 1-ABC-123"));
        const QString path = QDir(m_out).filePath(QStringLiteral("invoice-38.pdf"));
        QVERIFY(PDFRenderer::writePages(DocumentPDF::pages(doc), PDFRenderer::a4, path).ok());
        checkPdf(path, 3);
        const QString content = text(path);
        const QString missing = missingInOrder(content,
            {QStringLiteral("FACTURE"), QStringLiteral("F2026-0042"), QStringLiteral("Date : 05/03/2026"),
                QStringLiteral("Échéance : 20/03/2026"), QStringLiteral("Page 1/3"), QStringLiteral("ÉMETTEUR"),
                QStringLiteral("CLIENT"), QStringLiteral("Garage Dupont SRL"), QStringLiteral("Marie Lambert"),
                QStringLiteral("Véhicule : Volkswagen Golf · 1-ABC-123"), QStringLiteral("DESCRIPTION"),
                QStringLiteral("Ligne 1 : stage 1 — gain → “+30 ch”"), QStringLiteral("Ligne 13"),
                QStringLiteral("Suite page suivante…"), QStringLiteral("Garage Dupont SRL · Rue de la Station 12"),
                QStringLiteral("Page 2/3"), QStringLiteral("Ligne 14"), QStringLiteral("Ligne 37"),
                QStringLiteral("Suite page suivante…"), QStringLiteral("Page 3/3"), QStringLiteral("Ligne 38"),
                QStringLiteral("Total HTVA"), QStringLiteral("TOTAL TVAC"), QStringLiteral("PAIEMENT"),
                QStringLiteral("À régler avant le 20 mars 2026 par virement :"),
                QStringLiteral("IBAN : BE68539007547034"), QStringLiteral("BIC : GKCCBEBB"),
                QStringLiteral("Communication : +++090/9337/55493+++")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + content));
    }

    // The payment code of an issued invoice decodes to its payload (the amount still due, not the total) from a
    // 150-dpi rendering; a paid invoice carries none.
    void paymentCode_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::newRow("partly paid") << false;
        QTest::newRow("paid") << true;
    }

    void paymentCode()
    {
        QFETCH(bool, paid);
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("zbarimg or pdftoppm is not installed");
        const auto doc = document(DocumentKind::invoice, shortLines(3), QStringLiteral("F2026-0043"));
        doc->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        // The three lines come to 363.00 euros. Paying 10000 cents leaves 36300 - 10000 = 26300,
        // the EUR263.00 expected in the payload below; paying 36300 leaves nothing due.
        doc->setPaidCents(paid ? 36300 : 10000);
        if (paid)
            doc->setStatus(DocumentStatus::paid);
        const QString name = paid ? QStringLiteral("invoice-paid") : QStringLiteral("invoice-due");
        const QString path = QDir(m_out).filePath(name + QStringLiteral(".pdf"));
        QVERIFY(PDFRenderer::writePages(DocumentPDF::pages(doc), PDFRenderer::a4, path).ok());
        const QString image = QDir(m_out).filePath(name);
        // With -singlefile, pdftoppm adds only “.png” to the given name and no page number, which
        // gives the file name that zbarimg opens next.
        QCOMPARE(run(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), path, image})
                     .exitCode,
            0);
        // Not started through run(), which merges the error channel into the output and converts
        // it to a QString: the decoded bytes are compared exactly, so they must come from standard
        // output alone.
        QProcess zbar;
        // The order of the options counts: -Sdisable first turns off every kind of code, then QR
        // codes alone are turned on again.
        zbar.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Sqrcode.enable"), QStringLiteral("-Sbinary"), image + QStringLiteral(".png")});
        zbar.waitForFinished(60000);
        const QByteArray decoded = zbar.readAllStandardOutput();
        if (paid) {
            QVERIFY(decoded.isEmpty());
            QVERIFY(!PaymentQR::payload(*doc));
            return;
        }
        const std::optional<QString> payload = PaymentQR::payload(*doc);
        // Ends the test on an empty optional, before the lines below dereference it.
        QVERIFY(payload);
        QVERIFY(payload->contains(QStringLiteral("EUR263.00")));
        QCOMPARE(decoded, payload->toUtf8());
        const QString expected = QDir(m_out).filePath(QStringLiteral("invoice-due.txt"));
        QFile file(expected);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(payload->toUtf8());
        // Closing writes out the buffered bytes; the script started next reads this file from
        // disk.
        file.close();
        const Run check = run(TestPaths::sharedDir() + QStringLiteral("/validators/check-epc-qr.sh"), {path, expected});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    }

    // A client and a line in Arabic print joined, as shaping makes them (Hebrew needs no shaping), while the
    // punctuation, digits and arrows beside them stay unshaped and extract exactly; the extracted text keeps the
    // letters in their logical order. The page draws the client's name as a reference drawing of the same text with
    // shaping does, and not as the same text drawn unshaped.
    void arabicPrintsJoined()
    {
        const QString company = QStringLiteral("شركة النور للسيارات");
        const QString work = QStringLiteral("برمجة المحرك");
        const QString hebrew = QStringLiteral("מוסך כהן");
        QList<DocumentLine> lines = shortLines(2);
        // Puts digits, a colon and an arrow before the Arabic words and plus signs after them, so
        // that both kinds of text meet within one line.
        lines[0].description = QStringLiteral("Réf. 12:30 → ") + work + QStringLiteral(" +++");
        lines[1].description = hebrew;
        const auto doc = document(DocumentKind::invoice, lines, QStringLiteral("F2026-0050"));
        PartyInfo client = buyer();
        client.company = company;
        doc->setBuyer(client);
        const QString path = QDir(m_out).filePath(QStringLiteral("invoice-arabic.pdf"));
        QVERIFY(PDFRenderer::writePages(DocumentPDF::pages(doc), PDFRenderer::a4, path).ok());
        checkPdf(path, 1);
        // Letters printed in a contextual form extract as presentation forms: the compatibility form is the letter.
        const QString content = text(path).normalized(QString::NormalizationForm_KC);
        for (const QString& part : {company, work, hebrew, QStringLiteral("Réf. 12:30 →")})
            QVERIFY2(content.contains(part), qPrintable(part + QStringLiteral("\n") + content));

        const DisplayList page = draw(DocumentPDF::pages(doc)).first();
        const DisplayList::Item* name = findText(page, company);
        // Leaves the test if the name is not on the first page, before render() reads its box.
        QVERIFY(name);
        const auto render = [name](const std::function<void(QPainter&)>& paint) {
            // The box gets a margin of 20 units left and right and 5 above and below, then four
            // pixels per unit: a box of 100 by 12 gives an image of 560 by 88 pixels.
            QImage image(int(name->box.width() + 40) * 4, int(name->box.height() + 10) * 4, QImage::Format_RGB32);
            // 72 dots per inch is 72 / 0.0254, rounded to 2835 dots per metre. A font size in
            // points then equals the painter's units, and the scale of 4 enlarges every drawing
            // alike.
            const int dotsPerMeter = qRound(72 / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(4, 4);
            // Comes after scale(), so it counts in unscaled units: the top left corner of the box
            // lands at (20, 5), which is pixel (80, 20).
            painter.translate(-name->box.left() + 20, -name->box.top() + 5);
            paint(painter);
            return image;
        };
        // A list with the name as its only item, so that nothing else on the page enters the
        // comparison.
        DisplayList alone;
        alone.items.append(*name);
        const QImage printed = render([&](QPainter& painter) { alone.paint(painter); });
        // Both references use the item's own font, and the shaped one only clears PreferNoShaping.
        // If the font did not carry that flag, the two references would be the same and the final
        // check would fail.
        const auto reference = [&](bool shaped) {
            return render([&](QPainter& painter) {
                QFont font = name->font;
                if (shaped)
                    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
                painter.setFont(font);
                painter.setPen(name->color);
                // drawText() takes a point on the baseline, hence the ascent added to the top of
                // the box.
                painter.drawText(QPointF(name->box.left(), name->box.top() + name->ascent), name->text);
            });
        };
        const qsizetype toShaped = differingPixels(printed, reference(true));
        const qsizetype toUnshaped = differingPixels(printed, reference(false));
        printed.save(QDir(m_out).filePath(QStringLiteral("arabic-client.png")));
        // The print must be more than 20 times closer to the shaped reference: 15 differing pixels
        // there need over 300 against the unshaped one. The floor of 200 keeps nearly blank images
        // from passing with, say, 0 and 1.
        QVERIFY2(toShaped * 20 < toUnshaped && toUnshaped > 200,
            qPrintable(QStringLiteral("%1 pixels from the shaped reference, %2 from the unshaped one")
                           .arg(toShaped)
                           .arg(toUnshaped)));
    }

    void draftCreditNote()
    {
        // No number is given, so the credit note is a draft and must print “BROUILLON”.
        const auto doc = document(DocumentKind::credit, shortLines(2));
        doc->setRelatedNumber(QStringLiteral("F2026-0042"));
        doc->setRelatedDate(day(2026, 3, 5));
        const QString path = QDir(m_out).filePath(QStringLiteral("credit-draft.pdf"));
        QVERIFY(PDFRenderer::writePages(DocumentPDF::pages(doc), PDFRenderer::a4, path).ok());
        checkPdf(path, 1);
        const QString content = text(path);
        for (const QString& part : {QStringLiteral("BROUILLON"), QStringLiteral("CLIENT CRÉDITÉ"),
                 QStringLiteral("Note de crédit relative à la facture F2026-0042 du 5 mars 2026."),
                 QStringLiteral("TVA à reverser à l’État dans la mesure où elle a été initialement "
                                "déduite.")})
            QVERIFY2(content.contains(part), qPrintable(part + QStringLiteral("\n") + content));
    }

    void sheets()
    {
        auto job = SheetFixtures::job();
        // Attaches the file to the job, which is how “stock.bin” and its checksum of 64 letters c
        // get onto the sheet.
        SheetFixtures::file(FileKind::original, QStringLiteral("stock.bin"))->setJob(job);
        const QString sheetPath = QDir(m_out).filePath(QStringLiteral("job-sheet.pdf"));
        QVERIFY(PDFRenderer::write(JobSheet::standard(job).view(), PDFRenderer::a4, sheetPath).ok());
        checkPdf(sheetPath, 1);
        const QString sheet = text(sheetPath);
        const QString missing = missingInOrder(sheet,
            {QStringLiteral("FICHE D'INTERVENTION"), QStringLiteral("CLIENT"), QStringLiteral("Jean Dupont"),
                QStringLiteral("PUISSANCE"), QStringLiteral("150 → 190 ch"), QStringLiteral("+40 ch"),
                QStringLiteral("AVANT"), QStringLiteral("stock.bin"),
                QStringLiteral("SHA-256 ") + QString(64, QLatin1Char('c')), QStringLiteral("Signature client")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + sheet));

        const QString curvePath = QDir(m_out).filePath(QStringLiteral("power-curve.pdf"));
        // The curve is dereferenced at once, so the fixture's job has to hold the values make()
        // needs. The +27 % expected below agrees with the job sheet: 40 ch gained on 150 is 26.7
        // %.
        QVERIFY(PDFRenderer::write(
            PowerCurveSheet::standard(job, *PowerCurve::make(*job)).view(), PDFRenderer::a4, curvePath)
                    .ok());
        checkPdf(curvePath, 1);
        const QString curve = text(curvePath);
        for (const QString& part : {QStringLiteral("+27 % · +25 %"), QStringLiteral("REPROG · STAGE 1"),
                 QStringLiteral("Vitesse moteur (tr/mn)"), QStringLiteral("WWW.MERVALON.BE")})
            QVERIFY2(curve.contains(part), qPrintable(part + QStringLiteral("\n") + curve));
    }

private:
    // A failed check returns only from this helper: the test is marked as failed, but its caller
    // carries on with the next line.
    void checkPdf(const QString& path, int pages)
    {
        const Run check = run(TestPaths::sharedDir() + QStringLiteral("/validators/check-pdf.sh"),
            {QStringLiteral("--require-embedded"), QStringLiteral("--expect-pages"), QString::number(pages), path});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // With a page range, pdfinfo prints the boxes of each page, so the A4 line of 595 by 842
        // points must occur once per page, three times for the long invoice. The match includes
        // the padding between pdfinfo's columns.
        const QString boxes = run(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages),
                QStringLiteral("-box"), path})
                                  .output;
        QCOMPARE(boxes.count(QStringLiteral("MediaBox:      0.00     0.00   595.00   842.00")), pages);
    }

    // Set by initTestCase(); the tests build all their file paths from it.
    QString m_out;
};

int main(int argc, char** argv)
{
    // Fonts and text drawing need a QGuiApplication, so it is created before the tests run. The
    // result of qExec(), 0 when all pass, becomes the exit code.
    QGuiApplication app(argc, argv);
    TestPrintedFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PrintedFiles.moc"
