// Speed of the printed documents against the PDF writer alone:
//   - a 3-line invoice against a reference page: one PDF page with the same writer setup, the same logo and one short
//     word in each font face the invoice uses (so the same fonts are embedded), without any layout; goal: ratio <= 3;
//   - per page, a 200-line invoice against the 3-line invoice (multi-page cost stays linear); goal: ratio <= 1.5;
//   - an invoice whose one description is 80 KB on a single line (a pasted log) against the same text cut into
//     1 000-character lines (pagination stays linear in the length of a line); goal: ratio <= 2;
//   - the process's peak memory after all runs; goal: <= 200 MB.
// Medians of 9 runs. Leaves invoice-3.pdf, invoice-200.pdf, job-sheet.pdf and power-curve.pdf in the folder given.
// Build in Release and run by hand: bench_Print OUTPUT_FOLDER

#include "account/Branding.h"
#include "library/PowerCurve.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "print/DocumentPDF.h"
#include "print/JobSheet.h"
#include "print/PDFRenderer.h"
#include "print/PowerCurveSheet.h"
#include "print/PrintFont.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Odd, so the median is one measured value: the fifth of nine.
constexpr int runs = 9;

// Drawn in code, so the benchmark needs no image file. The same image goes to the branding and to
// the reference page.
QImage makeLogo()
{
    QImage logo(640, 200, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without this the area around the shapes would hold
    // garbage.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(238, 90, 14));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(10, 10, 180, 180));
    painter.setBrush(QColor(30, 30, 30));
    painter.drawRoundedRect(QRectF(220, 60, 400, 80), 20, 20);
    return logo;
}

// Builds an issued invoice with fixed parties, dates and number. Only the line count changes its
// content, so timings of two sizes can be compared.
std::shared_ptr<BillingDocument> invoice(int lineCount)
{
    auto document = std::make_shared<BillingDocument>(DocumentKind::invoice);
    QList<DocumentLine> lines;
    for (int i = 1; i <= lineCount; ++i) {
        DocumentLine line;
        line.description = QStringLiteral("Ligne %1 ").arg(i);
        // Every tenth line gets a phrase repeated seven times, to bring long text into the layout.
        // The 200-line invoice has 20 such lines, the 3-line one none.
        if (i % 10 == 0)
            line.description += QStringLiteral("reprogrammation et diagnostic complet du calculateur, ").repeated(7);
        else
            line.description += QStringLiteral("main-d’œuvre atelier");
        line.quantity = 1 + i % 3;
        line.unitCents = 1000 + 37 * i;
        line.vatRate = i % 2 ? 21 : 6;
        lines.append(line);
    }
    document->setLines(lines);
    PartyInfo seller;
    seller.company = QStringLiteral("Garage Dupont SRL");
    seller.street = QStringLiteral("Rue de la Station 12");
    seller.postalCode = QStringLiteral("4000");
    seller.city = QStringLiteral("Liège");
    seller.vatNumber = QStringLiteral("BE0123456749");
    seller.iban = QStringLiteral("BE68 5390 0754 7034");
    seller.bic = QStringLiteral("GKCCBEBB");
    seller.email = QStringLiteral("atelier@example.be");
    document->setSeller(seller);
    PartyInfo buyer;
    buyer.name = QStringLiteral("Marie Lambert");
    buyer.street = QStringLiteral("Avenue Louise 5");
    buyer.postalCode = QStringLiteral("1050");
    buyer.city = QStringLiteral("Ixelles");
    document->setBuyer(buyer);
    document->setNumber(QStringLiteral("F2026-0042"));
    document->setStatus(DocumentStatus::issued);
    document->setIssueDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    document->setDueDate(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    document->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
    return document;
}

// An invoice of one line whose description is a log of about 80 KB, on one line or cut every 1 000 characters.
std::shared_ptr<BillingDocument> logInvoice(bool cut)
{
    QString log;
    // Entries are added until the text reaches 80 000 characters. For i = 61 the time reads
    // 10:01:01 and the block 0x03d000, that is 61 × 4096 in hexadecimal.
    for (int i = 0; log.size() < 80000; ++i)
        log += QStringLiteral("2026-03-05 10:%1:%2 bloc 0x%3 lu, somme correcte ; ")
                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i * 4096, 6, 16, QLatin1Char('0'));
    // The last entry overshoots. Cutting it gives both variants exactly the same 80 000 characters
    // before line breaks go in.
    log.truncate(80000);
    if (cut)
        for (qsizetype at = 79000; at > 0; at -= 1000)
            log.insert(at, QLatin1Char('\n'));
    auto document = invoice(1);
    // A local list: the change reaches the document only through setLines.
    QList<DocumentLine> lines = document->lines();
    lines.first().description = log;
    document->setLines(lines);
    return document;
}

// The client owns the vehicle, which owns the job: the client is returned with the job to keep them alive.
std::pair<std::shared_ptr<Client>, std::shared_ptr<Job>> job()
{
    auto client = std::make_shared<Client>();
    client->setFirstName(QStringLiteral("Marie"));
    client->setLastName(QStringLiteral("Lambert"));
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Volkswagen"));
    vehicle->setModel(QStringLiteral("Golf"));
    vehicle->setPlate(QStringLiteral("1-ABC-123"));
    vehicle->setStockHP(150);
    vehicle->setStockNm(320);
    // Links are set from the child's side: vehicle to client here, then job to vehicle and each
    // file to the job.
    vehicle->setClient(client);
    auto result = std::make_shared<Job>();
    result->setVehicle(vehicle);
    result->setTunedHP(190);
    result->setTunedNm(400);
    result->setPrice(450);
    result->setDate(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    auto stock = std::make_shared<TuneFile>(FileKind::original, QStringLiteral("stock.bin"),
        QStringLiteral("a/stock.bin"), 2097152, QString(64, QLatin1Char('a')));
    stock->setJob(result);
    auto tuned = std::make_shared<TuneFile>(FileKind::modified, QStringLiteral("stage1.bin"),
        QStringLiteral("b/stage1.bin"), 2097152, QString(64, QLatin1Char('b')));
    tuned->setJob(result);
    return {client, result};
}

// Draws the page without any layout code, at fixed positions. Returns false when the file can't be
// opened or the painter can't finish.
bool writeReference(const QString& path, const QImage& logo)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&file);
    // At 72 dots per inch one painter unit is one point, so the coordinates below are in points.
    writer.setResolution(72);
    // ExactMatch keeps the given size instead of snapping to a nearby standard one. The layout has
    // to be set before the painter starts, since that opens the first page.
    writer.setPageLayout(QPageLayout(QPageSize(PDFRenderer::a4, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter painter(&writer);
    // 180 × 56 points nearly keeps the logo's 640 × 200 proportions.
    painter.drawImage(QRectF(40, 34, 180, 56), logo);
    // Each face draws one word, so that its font gets embedded. When the invoice starts or stops
    // using a face, this list has to follow, or the two files no longer carry the same font cost.
    const QList<QFont> faces{
        PrintFont::font(9),
        PrintFont::font(8, PrintFont::regular, true),
        PrintFont::font(9, PrintFont::semibold),
        PrintFont::font(10.5, PrintFont::bold),
        PrintFont::font(7.5, PrintFont::heavy),
        PrintFont::font(20, PrintFont::black, true),
        PrintFont::font(14, PrintFont::black, false, PrintFont::Design::monospaced),
    };
    // Baselines are 24 points apart: the first at 120, the seventh at 120 + 6 × 24 = 264.
    double y = 120;
    for (const QFont& face : faces) {
        painter.setFont(face);
        painter.drawText(QPointF(40, y), QStringLiteral("Facture"));
        y += 24;
    }
    // Ending the painter completes the PDF, so its result decides whether the run succeeded.
    return painter.end();
}

// Takes a copy because it sorts. The list must not be empty. With an even count it returns the
// upper of the two middle values.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Calls run one time after another and returns the median in milliseconds, which keeps a slow
// first call, such as one that loads fonts, from setting the result.
double medianTime(const std::function<bool()>& run)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            std::fprintf(stderr, "a run failed\n");
            // Ends the whole program, so a failed run never enters a median.
            std::exit(1);
        }
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Peak resident memory of the process, or -1 when the status file can't be read or lacks the
// entry.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole and then split.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts and text drawing need a GUI application object, even though no window opens.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_Print OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The result isn't checked here: with an unusable folder the first timed run fails and ends
    // the program.
    QDir().mkpath(out.path());
    const QImage logo = makeLogo();
    // Set before the first pages are built, because Branding is shared state rather than an
    // argument of DocumentPDF::pages.
    Branding::shared().setLogo(logo);
    Branding::shared().setCompanyName(QStringLiteral("Garage Dupont SRL"));

    const auto small = invoice(3);
    const auto large = invoice(200);
    const QString smallPath = out.filePath(QStringLiteral("invoice-3.pdf"));
    const QString largePath = out.filePath(QStringLiteral("invoice-200.pdf"));
    const QString referencePath = out.filePath(QStringLiteral("reference.pdf"));

    const double reference = medianTime([&] { return writeReference(referencePath, logo); });
    // Times both the building of the pages and their writing. The invoice itself is made
    // beforehand and stays out of the figure.
    const double smallTime = medianTime(
        [&] { return PDFRenderer::writePages(DocumentPDF::pages(small), PDFRenderer::a4, smallPath).ok(); });
    // Each run overwrites it with the same invoice's page count, which the per-page ratio divides
    // by below.
    qsizetype largePages = 0;
    const double largeTime = medianTime([&] {
        const QList<PageView> pages = DocumentPDF::pages(large);
        largePages = pages.size();
        return PDFRenderer::writePages(pages, PDFRenderer::a4, largePath).ok();
    });
    const auto singleLine = logInvoice(false);
    const auto cutLines = logInvoice(true);
    // Both variants write to this path, so their file conditions are the same and the second
    // replaces the first.
    const QString logPath = out.filePath(QStringLiteral("long-description.pdf"));
    qsizetype logPages = 0;
    const double singleLineTime = medianTime([&] {
        const QList<PageView> pages = DocumentPDF::pages(singleLine);
        logPages = pages.size();
        return PDFRenderer::writePages(pages, PDFRenderer::a4, logPath).ok();
    });
    const double cutLinesTime = medianTime(
        [&] { return PDFRenderer::writePages(DocumentPDF::pages(cutLines), PDFRenderer::a4, logPath).ok(); });
    // owner looks idle but has to stay in scope: it keeps the client alive, and with it the
    // vehicle that the job's sheets read.
    const auto [owner, sheetJob] = job();
    // Written once and not timed. If the job sheet fails, the power curve isn't attempted.
    const bool sheets = PDFRenderer::write(JobSheet::standard(sheetJob).view(), PDFRenderer::a4,
                            out.filePath(QStringLiteral("job-sheet.pdf")))
                            .ok()
        && PDFRenderer::write(PowerCurveSheet::standard(sheetJob, *PowerCurve::make(*sheetJob)).view(), PDFRenderer::a4,
            out.filePath(QStringLiteral("power-curve.pdf")))
               .ok();
    // Removed before the check below, so it's gone even when the sheets failed.
    QFile::remove(referencePath);
    if (!sheets) {
        std::fprintf(stderr, "the sheets could not be written\n");
        return 1;
    }

    std::printf("reference page %.2f ms, 3-line invoice %.2f ms, 200-line invoice %.2f ms (%lld pages)\n", reference,
        smallTime, largeTime, static_cast<long long>(largePages));
    std::printf("3-line invoice against the reference: ratio %.2f (goal <= 3)\n", smallTime / reference);
    // The 3-line invoice counts as one page. With 60 ms for 10 pages against 5 ms, the ratio is 60
    // / 10 / 5 = 1.20.
    std::printf("per page, 200-line invoice against 3-line invoice: ratio %.2f (goal <= 1.5)\n",
        largeTime / double(largePages) / smallTime);
    std::printf("80 KB description: one line %.2f ms (%lld pages), 1 000-character lines %.2f ms\n", singleLineTime,
        static_cast<long long>(logPages), cutLinesTime);
    std::printf("80 KB description on one line against 1 000-character lines: ratio %.2f (goal <= 2)\n",
        singleLineTime / cutLinesTime);
    // Covers the whole process from its start, including logo, invoices and sheets, not just the
    // timed runs.
    std::printf("peak memory %.0f MB (goal <= 200)\n", peakMegabytes());
    return 0;
}
