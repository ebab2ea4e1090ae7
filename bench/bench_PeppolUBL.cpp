// Writing the electronic invoice of 1 000 issued invoices (4 lines at mixed rates, non-ASCII names, notes with "&",
// a structured reference, a partial payment), against QXmlStreamWriter serialising the same elements with the same
// values, computed beforehand, with auto-formatting. Both give UTF-8 bytes that are counted and dropped.
// Build in Release and run by hand: bench_PeppolUBL [rounds]
//
// Prints both times, the memory growth of the run (goal <= 16 MB) and, last, the ratio (goal <= 1.5).

// The issued documents of the electronic-invoice tests.
#include "../tests/core/billing/PeppolFixture.h"

#include "BenchSupport.h"

#include "billing/PeppolUBL.h"
#include "model/BillingDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchSupport::statusKilobytes;

// Both timed loops go over this many invoices. Numbers are padded to four digits, so they keep one
// width up to 9999.
constexpr int invoiceCount = 1000;

// Builds the same invoices on every run, with nothing random, so two runs time the same input.
// Number, dates, company, street, vehicle and first price vary with i.
std::vector<std::shared_ptr<BillingDocument>> makeInvoices()
{
    static const QStringList companies{QStringLiteral("Garage Lefèvre & Fils"), QStringLiteral("Ateliers Müller"),
        QStringLiteral("Société Générale d’Électronique"), QStringLiteral("Øresund Tuning"),
        QStringLiteral("Carrosserie Dupré — Liège")};
    std::vector<std::shared_ptr<BillingDocument>> invoices;
    invoices.reserve(invoiceCount);
    for (int i = 0; i < invoiceCount; ++i) {
        auto document = PeppolFixture::invoice();
        document->setNumber(QStringLiteral("F2026-%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        // The day stays within 1 to 28, so the date exists in February too. For i = 59 the month
        // is 1 + 11 = 12 and the day 1 + 3 = 4.
        document->setIssueDate(QDate(2026, 1 + i % 12, 1 + i % 28).startOfDay());
        // Reads the issue date back from the document, so it has to come after setIssueDate.
        document->setDueDate(document->issueDate()->addDays(15));
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.name = QStringLiteral("Zoë Lambert-Ñúñez");
        buyer.company = companies.at(i % companies.size());
        buyer.street = QStringLiteral("Chaussée de Louvain %1").arg(i + 1);
        document->setBuyer(buyer);
        document->setVehicleLabel(QStringLiteral("Škoda Octavia RS · 1-ABC-%1").arg(i));
        document->setNotes(QStringLiteral("Merci pour votre confiance & à bientôt — garantie 12 mois."));
        // The first line's price grows by one with each invoice, so amounts differ between
        // documents. Its description also holds a line break, which has to survive being written
        // and read back.
        document->setLines({
            PeppolFixture::line(
                QStringLiteral("Reprogrammation moteur Stage 1\nGain mesuré au banc : +45 ch"), 45000 + i, 21, 1, 0),
            PeppolFixture::line(QStringLiteral("Pièces d’origine"), 3500, 6, 4, 0),
            PeppolFixture::line(QStringLiteral("Nettoyage FAP"), 12000, 12, 1, 10),
            PeppolFixture::line(QStringLiteral("Diagnostic offert"), 2500, 0, 1, 0),
        });
        document->setPaidCents(20000);
        invoices.push_back(document);
    }
    return invoices;
}

// One event of a document read back: an element's start with its attributes, its end, or its text.
struct Event {
    enum Type { start, end, text } type;
    QString name; // qualified name, or the text
    // Kept in document order, which same() compares as well.
    std::vector<std::pair<QString, QString>> attributes;
};

// The elements, attributes and texts of a document, without the indentation between elements.
std::vector<Event> events(const QByteArray& document, QString* error)
{
    std::vector<Event> read;
    QXmlStreamReader reader(document);
    // With namespace processing on, xmlns declarations would be missing from attributes() and
    // prefixes would have to be declared. Off, they come through as plain attributes, and
    // serialise() writes them back unchanged.
    reader.setNamespaceProcessing(false);
    // atEnd() also turns true on a parse error, so malformed input ends the loop and is reported
    // below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Event event{Event::start, reader.qualifiedName().toString(), {}};
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                event.attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
            read.push_back(std::move(event));
            break;
        }
        case QXmlStreamReader::EndElement:
            read.push_back({Event::end, reader.qualifiedName().toString(), {}});
            break;
        case QXmlStreamReader::Characters:
            // Drops indentation. An element whose whole text is blank loses it too, in both trees
            // alike.
            if (!reader.isWhitespace())
                read.push_back({Event::text, reader.text().toString(), {}});
            break;
        default:
            break;
        }
    }
    // The error is written only on failure, so callers pass an empty string and test whether it
    // still is. The events read before the fault are returned all the same.
    if (reader.hasError() && error)
        *error = reader.errorString();
    return read;
}

// Replays the events in order. Starts and ends must be balanced, and attributes are written right
// after their start, while the tag is still open.
QByteArray serialise(const std::vector<Event>& tree)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // The added indentation is whitespace-only text, which events() skips, so it doesn't disturb
    // the comparison in main.
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    for (const Event& event : tree) {
        switch (event.type) {
        case Event::start:
            writer.writeStartElement(event.name);
            for (const auto& [name, value] : event.attributes)
                writer.writeAttribute(name, value);
            break;
        case Event::end:
            // Closes the innermost open element, so the name stored in the end event isn't needed.
            writer.writeEndElement();
            break;
        case Event::text:
            // The tree holds unescaped text, so the writer does the escaping within the timed run:
            // "&" becomes "&amp;" again.
            writer.writeCharacters(event.name);
            break;
        }
    }
    writer.writeEndDocument();
    return bytes;
}

// Strict equality, attribute order included. The size check comes first because the loop indexes b
// with a's length.
bool same(const std::vector<Event>& a, const std::vector<Event>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].name != b[i].name || a[i].attributes != b[i].attributes)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without an argument there are 5 rounds. Text that isn't a number converts to 0 and is raised
    // to 1, as is a negative count.
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    const auto invoices = makeInvoices();
    std::vector<std::vector<Event>> trees;
    trees.reserve(invoices.size());
    for (const auto& document : invoices) {
        const auto made = PeppolUBL::make(*document);
        // The timed loop dereferences the result of make unchecked, so a document that can't be
        // made has to stop the run here.
        if (!made) {
            std::printf("make failed: %s\n", qPrintable(made.error().message()));
            return 1;
        }
        QString error;
        // The reference trees come from our own output, which gives the Qt writer the same
        // elements and values. Parsing stays outside the timing.
        trees.push_back(events(made->toUtf8(), &error));
        if (!error.isEmpty()) {
            std::printf("our output does not read back: %s\n", qPrintable(error));
            return 1;
        }
    }
    {
        QString error;
        // Round trip of the first invoice only. When the trees differ without a parse error, the
        // message ends with an empty reason.
        const auto reference = events(serialise(trees.front()), &error);
        if (!error.isEmpty() || !same(trees.front(), reference)) {
            std::printf("the two outputs differ: %s\n", qPrintable(error));
            return 1;
        }
    }

    // The peak is counted from here: "5" resets the process's high-water mark.
    {
        // The write is buffered and reaches the kernel when the file closes at the end of this
        // block, before the starting memory is read.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // Taken once invoices and trees exist, so they don't count as growth.
    const qint64 startKilobytes = statusKilobytes("VmRSS:");
    qint64 oursBest = std::numeric_limits<qint64>::max();
    qint64 referenceBest = std::numeric_limits<qint64>::max();
    qint64 oursBytes = 0;
    qint64 referenceBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Reset each round, so the printed total is that of one round.
        oursBytes = 0;
        for (const auto& document : invoices)
            oursBytes += PeppolUBL::make(*document)->toUtf8().size();
        // Keeps the fastest round, the one least disturbed by other load.
        oursBest = std::min(oursBest, timer.nsecsElapsed());

        timer.restart();
        referenceBytes = 0;
        for (const auto& tree : trees)
            referenceBytes += serialise(tree).size();
        referenceBest = std::min(referenceBest, timer.nsecsElapsed());
    }
    // Peak minus start, in kilobytes: a difference of 8192 gives 8.0 MB.
    const double growthMB = double(statusKilobytes("VmHWM:") - startKilobytes) / 1024;

    std::printf("make + UTF-8 of %d invoices: %.2f ms (%lld bytes)\n", invoiceCount, double(oursBest) / 1e6,
        static_cast<long long>(oursBytes));
    std::printf("QXmlStreamWriter, same elements and values: %.2f ms (%lld bytes)\n", double(referenceBest) / 1e6,
        static_cast<long long>(referenceBytes));
    std::printf("memory growth during the run: %.1f MB (goal <= 16 MB)\n", std::max(0.0, growthMB));
    std::printf("ratio %.2f (goal <= 1.5)\n", double(oursBest) / double(referenceBest));
    return 0;
}
