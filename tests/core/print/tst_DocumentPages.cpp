/*
 * Checks how invoices and credit notes are split into pages and what each page shows. The tests
 * build a document with the fixtures, turn it into pages with DocumentPDF::pages, replay those
 * through draw into display lists, and then search the texts and images in these lists. Short rows
 * are checked against exact line counts per page, while tall rows, long notes and many VAT rates
 * are checked by rules that hold whatever the page count. One test changes the buyer and the
 * shared logo between making and drawing, so that order is part of what it checks.
 */
#include "PrintFixtures.h"

#include "account/Branding.h"
#include "print/DocumentPDF.h"

#include <QGuiApplication>
#include <QtTest>

using namespace PrintFixtures;

namespace {

const QString continued = QStringLiteral("Suite page suivante…");
const QString watermark = QStringLiteral("BROUILLON — SANS VALEUR");

// The document lines a page shows, by the number each description starts with.
QList<int> linesOn(const DisplayList& page)
{
    // Numbers come back in the order the page lists its texts, so callers can compare order as
    // well as presence. A continued description is counted only where it starts, because its later
    // pieces do not begin with "Ligne" and a number.
    QList<int> numbers;
    static const QRegularExpression start(QStringLiteral("^Ligne (\\d+)\\b"));
    for (const QString& text : page.texts()) {
        const QRegularExpressionMatch match = start.match(text);
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
    }
    return numbers;
}

// Gives the zero-based index of the first page with the text, or -1 when no page has it. Check for
// -1 before using the result as an index.
int pageHolding(const QList<DisplayList>& pages, const QString& text)
{
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (hasText(pages[i], text))
            return int(i);
    return -1;
}

// The words cycle through seven endings, so words(9) runs from réglage0 to réglage6, then réglage0
// and réglage1. Single spaces between them let a wrapped description be put back together exactly.
// A count of zero gives an empty string.
QString words(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QStringLiteral("réglage%1").arg(i % 7));
    return result.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. The column names and types must match the QFETCH
// calls.
class TestDocumentPages : public QObject {
    Q_OBJECT

private slots:
    void pagination_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QList<int>>("perPage");
        // Even without lines one page is expected, holding zero rows.
        QTest::newRow("no line, draft") << 0 << false << QList<int>{0};
        QTest::newRow("13 lines") << 13 << true << QList<int>{13};
        QTest::newRow("14 lines, draft") << 14 << false << QList<int>{13, 1};
        // 37 is 13 on the first page plus 24 on the second, both full. One more line, as in the
        // next row, needs a third page.
        QTest::newRow("37 lines") << 37 << true << QList<int>{13, 24};
        QTest::newRow("38 lines, draft") << 38 << false << QList<int>{13, 24, 1};
    }

    // Fixed chunks of short lines, the page counter, the continuation text, the blocks of the first and the last
    // page, and the draft watermark on every page of a draft only.
    void pagination()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, numbered);
        QFETCH(QList<int>, perPage);
        const auto credit = document(
            DocumentKind::credit, shortLines(lineCount), numbered ? QStringLiteral("NC2026-0001") : QString());
        const QList<DisplayList> pages = draw(DocumentPDF::pages(credit));
        // A failed QCOMPARE leaves the test function, so perPage[i] in the loop stays within its
        // list.
        QCOMPARE(pages.size(), perPage.size());
        int next = 1;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const DisplayList& page = pages[i];
            const bool first = i == 0;
            const bool last = i == pages.size() - 1;
            QList<int> expected;
            // The counter runs on across pages: with 38 lines the pages expect 1 to 13, 14 to 37,
            // then 38.
            for (int k = 0; k < perPage[i]; ++k)
                expected.append(next++);
            QCOMPARE(linesOn(page), expected);
            // A single page must carry no counter at all, hence the empty list.
            QCOMPARE(textsStarting(page, QStringLiteral("Page ")),
                pages.size() > 1 ? QStringList{QStringLiteral("Page %1/%2").arg(i + 1).arg(pages.size())}
                                 : QStringList());
            QCOMPARE(hasText(page, continued), !last);
            QCOMPARE(hasText(page, QStringLiteral("ÉMETTEUR")), first);
            QCOMPARE(hasText(page, QStringLiteral("CLIENT CRÉDITÉ")), first);
            QCOMPARE(hasText(page, QStringLiteral("TOTAL CRÉDITÉ TVAC")), last);
            QCOMPARE(hasText(page, QStringLiteral("NC2026-0001")), numbered);
            QCOMPARE(hasText(page, QStringLiteral("BROUILLON")), !numbered);
            const auto* mark = findText(page, watermark);
            QCOMPARE(mark != nullptr, !numbered);
            if (mark) {
                // Turned counter-clockwise, centred on the page.
                QVERIFY(!mark->transform.isIdentity());
                // With y growing downwards, a smaller y for the point to the right means the text
                // rises along its baseline.
                QVERIFY(mark->transform.map(QPointF(1, 0)).y() < mark->transform.map(QPointF(0, 0)).y());
                // 297.5 and 421 are the halves of a page 595 wide and 842 high.
                QVERIFY(qAbs(mark->pageBox().center().x() - 297.5) < 0.01);
                QVERIFY(qAbs(mark->pageBox().center().y() - 421) < 0.01);
            }
            QCOMPARE(layoutFaults(page, 40, 34), QStringList());
        }
        // Catches a table row whose perPage counts do not add up to lineCount.
        QCOMPARE(next, lineCount + 1);
    }

    void overflow_data()
    {
        QTest::addColumn<QList<DocumentLine>>("lines");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("paid");

        QList<DocumentLine> twoLineRows;
        for (int i = 1; i <= 13; ++i)
            twoLineRows.append(line(QStringLiteral("Ligne %1 ").arg(i) + words(12)));
        QTest::newRow("13 lines with the payment panel") << twoLineRows << QString() << true;

        QList<DocumentLine> longRows;
        // Every third row gets 60 words instead of 25, so row heights differ and breaks cannot
        // fall at a fixed count.
        for (int i = 1; i <= 13; ++i)
            longRows.append(line(QStringLiteral("Ligne %1 ").arg(i) + words(i % 3 == 0 ? 60 : 25)));
        QTest::newRow("long descriptions") << longRows << QString() << false;

        QTest::newRow("a description of two pages")
            << QList<DocumentLine>{line(QStringLiteral("Ligne 1 ") + words(1400)), line(QStringLiteral("Ligne 2"))}
            << QString() << false;

        QStringList noteLines;
        for (int i = 1; i <= 110; ++i)
            noteLines.append(QStringLiteral("Remarque %1 sur l’intervention.").arg(i));
        QTest::newRow("long notes") << shortLines(10) << noteLines.join(QLatin1Char('\n')) << false;

        QList<DocumentLine> rates;
        // Each line has its own rate, 1 to 10, which makes the closing blocks taller.
        for (int i = 1; i <= 10; ++i)
            rates.append(line(QStringLiteral("Ligne %1").arg(i), 1000 * i, double(i)));
        QTest::newRow("ten VAT rates") << rates << QString() << false;
    }

    // Measured pages: nothing overlaps or leaves the insets, every line starts once and in order, and the closing
    // blocks stay together after the last row.
    void overflow()
    {
        QFETCH(QList<DocumentLine>, lines);
        QFETCH(QString, notes);
        QFETCH(bool, paid);
        const auto invoice = document(DocumentKind::invoice, lines, QStringLiteral("F2026-0007"));
        invoice->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        invoice->setDueDate(day(2026, 3, 20));
        invoice->setNotes(notes);
        if (paid)
            invoice->setStatus(DocumentStatus::paid);
        const QList<DisplayList> pages = draw(DocumentPDF::pages(invoice));
        QList<int> starts;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QCOMPARE(layoutFaults(pages[i], 40, 34), QStringList());
            starts += linesOn(pages[i]);
            QCOMPARE(hasText(pages[i], continued), i < pages.size() - 1);
            if (pages.size() > 1)
                QVERIFY(hasText(pages[i], QStringLiteral("Page %1/%2").arg(i + 1).arg(pages.size())));
        }
        QList<int> expected;
        for (int i = 1; i <= lines.size(); ++i)
            expected.append(i);
        // Joined over all pages, the starts must be exactly 1 to n, so a lost, repeated or
        // reordered row fails here.
        QCOMPARE(starts, expected);

        const int totals = pageHolding(pages, QStringLiteral("Total HTVA"));
        int lastRowPage = -1;
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (linesOn(pages[i]).contains(int(lines.size())))
                lastRowPage = int(i);
        // Together these conditions also prove that totals is not -1, which the indexing of pages
        // further down relies on.
        QVERIFY(totals >= lastRowPage && lastRowPage >= 0);
        QCOMPARE(pageHolding(pages, QStringLiteral("TOTAL TVAC")), totals);
        QCOMPARE(pageHolding(pages, QStringLiteral("PAIEMENT")), totals);
        // Without notes the totals end the document. Long notes may run on past them, so there the
        // last remark must be on the last page.
        if (notes.isEmpty())
            QCOMPARE(totals, pages.size() - 1);
        else
            QCOMPARE(pageHolding(pages, QStringLiteral("Remarque 110 sur l’intervention.")), pages.size() - 1);
        // Nothing of the last rows is drawn after the totals' page.
        for (qsizetype i = totals + 1; i < pages.size(); ++i)
            QVERIFY(linesOn(pages[i]).isEmpty());
        QCOMPARE(hasText(pages[totals], QStringLiteral("PAYÉE")), paid);
    }

    // A long description continues on the next page at a line break, its cells drawn once.
    // Pages are made on one thread and may be drawn on another: they draw the logo and the client as they were when
    // they were made, whatever changes meanwhile.
    void pagesKeepTheirLogoAndClient()
    {
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        Branding::shared().setLogo(logo);
        const auto invoice = document(DocumentKind::invoice, shortLines(2), QStringLiteral("F7"));
        const QString buyerName = invoice->buyerInfo().name;
        // The pages must be made before the changes below and drawn after them; otherwise the test
        // would not show that they kept their own logo and client.
        const QList<PageView> made = DocumentPDF::pages(invoice);

        PartyInfo other = buyer();
        other.name = QStringLiteral("Autre Client SPRL");
        invoice->setBuyer(other);
        // Also clears the shared logo before the first check, so a failure below does not leave
        // the red image to later tests.
        Branding::shared().setLogo(QImage());
        const QList<DisplayList> pages = draw(made);

        // Guards the next check, which would prove little with an empty name.
        QVERIFY(!buyerName.isEmpty());
        QVERIFY(hasText(pages.first(), buyerName));
        QVERIFY(!hasText(pages.first(), other.name));
        const auto image = std::find_if(pages.first().items.begin(), pages.first().items.end(),
            [](const DisplayList::Item& item) { return item.kind == DisplayList::Item::Kind::image; });
        // Must come before the dereference below, since a failed QVERIFY returns.
        QVERIFY(image != pages.first().items.end());
        QCOMPARE(image->image.pixelColor(0, 0), QColor(Qt::red));
    }

    void descriptionContinues()
    {
        DocumentLine longLine = line(QStringLiteral("Ligne 1 ") + words(1400), 12345);
        // With a quantity of 3 the line amounts to 370,35, so 123,45 can only come from the unit
        // price cell.
        longLine.quantity = 3;
        const auto invoice = document(DocumentKind::invoice, {longLine}, QStringLiteral("F1"));
        const QList<DisplayList> pages = draw(DocumentPDF::pages(invoice));
        QVERIFY(pages.size() >= 2);
        int unitPrices = 0;
        QString drawn;
        for (const DisplayList& page : pages) {
            unitPrices += int(textsStarting(page, QStringLiteral("123,45")).size());
            // Collects the description pieces in drawing order, putting back the space at each
            // break. A word lost, doubled or cut in two makes the final comparison fail.
            for (const DisplayList::Item& item : page.items)
                if (item.kind == DisplayList::Item::Kind::text && item.text.contains(QStringLiteral("réglage")))
                    drawn += (drawn.isEmpty() ? QString() : QStringLiteral(" ")) + item.text;
        }
        QCOMPARE(unitPrices, 1);
        QCOMPARE(drawn, QStringLiteral("Ligne 1 ") + words(1400));
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before the tests lay out text, because Qt's fonts depend
    // on it.
    QGuiApplication app(argc, argv);
    TestDocumentPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DocumentPages.moc"
