/*
 * Builds a large garage library for benchmarks from loop indexes alone: remainders choose names,
 * figures and parents, and digests fill the hash fields. A given scale therefore gives the same
 * names, amounts and links on each run, while the dates follow the current week. Clients and
 * expenses are inserted into the context, whereas vehicles, jobs, files and documents are appended
 * to a parent from an earlier loop, so parents must be made first. One save at the end writes the
 * whole library.
 */
#include "TenYearLibrary.h"

#include "BenchSupport.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Catalog.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>

namespace TenYearLibrary {

using BenchSupport::openOrDie;
using BenchSupport::print;

namespace {

// Hashes the decimal seed followed by the salt: seed 12 with salt "client" digests the text
// 12client. The salt keeps records of different kinds apart when they share an index.
QString digest(int seed, const char* salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(seed) + salt, QCryptographicHash::Sha256).toHex());
}

// The seconds between two jobs.
constexpr qint64 jobPace = 5200;

} // namespace

void generate(const QString& folder, const Scale& scale)
{
    static const QStringList firstNames{"Jean", "Marie", "Luc", "Sophie", "Ahmed", "Élodie", "Pieter", "Inès"};
    static const QStringList lastNames{"Dupont", "Janssens", "Peeters", "Maes", "Lambert", "Dubois", "Claes"};
    static const QStringList brands{"Volkswagen", "Audi", "BMW", "Peugeot", "Renault", "Mercedes", "Škoda"};
    // The busy workshop's ten years end with the week the library is made, whose every day holds its jobs, as a
    // workshop's library holds those of the week of today; a larger workshop's go on at the same pace.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    // Counted back from next Monday's midnight: 60,000 jobs at 5,200 seconds are 312,000,000
    // seconds, about 3,611 days, so the busy workshop's last job falls on Sunday at 22:33:20. The
    // count is busyWorkshop's, not the scale's, so that every scale starts at the same instant.
    const QDateTime start = QDateTime(monday.addDays(7), QTime(0, 0)).addSecs(-qint64(busyWorkshop.jobs) * jobPace);
    auto context = openOrDie(folder);

    QList<std::shared_ptr<Client>> clients;
    for (int i = 0; i < scale.clients; ++i) {
        auto client = std::make_shared<Client>();
        client->setFirstName(firstNames.at(i % firstNames.size()));
        // The pairs of eight first and seven last names repeat after 56 clients; the index keeps
        // each name distinct, as in Marie Peeters9 for client 9.
        client->setLastName(lastNames.at(i % lastNames.size()) + QString::number(i));
        if (i % 5 == 0)
            client->setCompany(QStringLiteral("Transports %1 SRL").arg(i));
        client->setEmail(QStringLiteral("client%1@example.be").arg(i));
        client->setPhone(QStringLiteral("+32 470 %1").arg(i, 6, 10, QChar(u'0')));
        client->setStreet(QStringLiteral("Rue de la Station %1").arg(i % 200));
        client->setPostalCode(QString::number(1000 + i % 8000));
        client->setCity(QStringLiteral("Namur"));
        client->setCreatedAt(start.addSecs(i * 15000));
        client->setSyncedHash(digest(i, "client"));
        context->insert(client);
        clients << client;
    }
    QList<std::shared_ptr<Vehicle>> vehicles;
    for (int i = 0; i < scale.vehicles; ++i) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(brands.at(i % brands.size()));
        vehicle->setModel(QStringLiteral("Modèle %1").arg(i % 40));
        vehicle->setEngine(QStringLiteral("2.0 TDI 150 ch"));
        vehicle->setYear(2008 + i % 16);
        // Nine fixed characters and eight padded digits make the 17 characters of a VIN.
        vehicle->setVin(QStringLiteral("WVWZZZ1KZ%1").arg(i, 8, 10, QChar(u'0')));
        vehicle->setPlate(QStringLiteral("1-ABC-%1").arg(i % 1000, 3, 10, QChar(u'0')));
        vehicle->setEcu(QStringLiteral("EDC17C%1").arg(i % 90));
        vehicle->setFuel(Catalog::fuels().at(i % Catalog::fuels().size()));
        vehicle->setStockHP(90 + i % 200);
        vehicle->setStockNm(200 + i % 300);
        vehicle->setCreatedAt(start.addSecs(i * 12000));
        vehicle->setSyncedHash(digest(i, "vehicle"));
        // The remainder deals vehicles out in turn: with 25,000 for 20,000 clients, the first
        // 5,000 clients get a second one. It needs at least one client.
        clients.at(i % scale.clients)->appendVehicle(vehicle);
        vehicles << vehicle;
    }
    QList<std::shared_ptr<Job>> jobs;
    for (int i = 0; i < scale.jobs; ++i) {
        auto job = std::make_shared<Job>();
        // Widened before multiplying, since the product passes the range of a 32-bit int from job
        // 412,978 on, which a library seven times over reaches.
        job->setDate(start.addSecs(qint64(i) * jobPace));
        job->setStatus(QStringLiteral("Terminé"));
        job->setTool(QStringLiteral("KESS3"));
        job->setMileage(50000 + i % 150000);
        job->setPrice(350.0 + i % 400);
        job->setPaid(true);
        job->setTunedHP(150 + i % 200);
        job->setTunedNm(300 + i % 300);
        job->setNotes(i % 3 == 0 ? QStringLiteral("Stage 1, vanne EGR désactivée, client satisfait.") : QString());
        job->setSyncedHash(digest(i, "job"));
        vehicles.at(i % scale.vehicles)->appendJob(job);
        jobs << job;
    }
    for (int i = 0; i < scale.files; ++i) {
        // The first two files per job go to jobs in pairs, an original and a modified: files 6 and
        // 7 both land on job 3. The rest are photos on vehicles, 30,000 of the busy workshop's
        // 150,000. The small workshop's 349 files stay below its limit of 600, so it has no
        // photos.
        const bool onJob = i < scale.jobs * 2;
        const FileKind kind = onJob ? (i % 2 == 0 ? FileKind::original : FileKind::modified) : FileKind::photo;
        const QString name = onJob ? QStringLiteral("lecture_%1.bin").arg(i) : QStringLiteral("IMG_%1.jpg").arg(i);
        auto file = std::make_shared<TuneFile>(kind, name, QString(), 2097152 + i, digest(i, "file"));
        file->setStoredPath(file->uuid() + u'/' + name);
        file->setAddedAt(start.addSecs(i * 2100));
        file->setSyncedHash(digest(i, "filehash"));
        file->setUploadedSha(file->sha256());
        if (onJob)
            jobs.at((i / 2) % scale.jobs)->appendFile(file);
        else
            vehicles.at(i % scale.vehicles)->appendFile(file);
    }
    // The settings are the one record outside the scale's counts: the small workshop's counts add
    // up to 999, and this makes 1,000.
    auto settings = BillingSettings::current(*context, 42);
    PartyInfo seller;
    seller.company = QStringLiteral("Garage Mervalon SRL");
    seller.street = QStringLiteral("Chaussée de Liège 100");
    seller.postalCode = QStringLiteral("5000");
    seller.city = QStringLiteral("Namur");
    seller.vatNumber = QStringLiteral("BE0123456749");
    seller.iban = QStringLiteral("BE68539007547034");
    settings->setSeller(seller);
    for (int i = 0; i < scale.documents; ++i) {
        const auto client = clients.at(i % scale.clients);
        auto document = std::make_shared<BillingDocument>(i % 10 == 0 ? DocumentKind::quote : DocumentKind::invoice);
        QList<DocumentLine> lines;
        for (int l = 0; l < 3; ++l) {
            DocumentLine line;
            line.description = QStringLiteral("Reprogrammation moteur · Stage %1").arg(l + 1);
            line.unitCents = 28926 + l * 1000;
            lines << line;
        }
        document->setLines(lines);
        document->setCreatedAt(start.addSecs(i * 10000));
        // The last 200 documents keep the status they were constructed with and get no number,
        // dates or parties. With 30,000 documents the last one issued is index 29,799; a scale of
        // 200 or fewer issues none.
        if (i + 200 < scale.documents) {
            document->setStatus(DocumentStatus::issued);
            document->setNumber(QStringLiteral("F%1").arg(i, 8, 10, QChar(u'0')));
            document->setCounter(i + 1);
            document->setPeriod(QStringLiteral("2026"));
            document->setIssueDate(document->createdAt());
            document->setDueDate(document->createdAt().addDays(15));
            document->setBuyer(PartyInfo::fromClient(*client));
            document->setSeller(seller);
            document->setStructuredReference(QStringLiteral("+++260/0000/00197+++"));
        }
        document->setVehicleLabel(QStringLiteral("Volkswagen Golf · 1-ABC-123"));
        document->setSyncedHash(digest(i, "document"));
        client->appendDocument(document);
    }
    for (int i = 0; i < scale.expenses; ++i) {
        auto expense = std::make_shared<Expense>();
        // Integer division puts three expenses on each day: 0 to 2 on the first, 3 to 5 on the
        // next.
        expense->setDate(start.addDays(i / 3));
        expense->setSupplier(QStringLiteral("Fournisseur %1").arg(i % 50));
        expense->setSupplierVat(QStringLiteral("BE0401234567"));
        expense->setReference(QStringLiteral("FA-%1").arg(i));
        expense->setDetails(QStringLiteral("Pièces et outillage"));
        expense->setNetCents(10000 + i);
        expense->setVatCents(2100);
        expense->setReceiptName(QStringLiteral("facture-%1.pdf").arg(i));
        expense->setReceiptSha256(digest(i, "receipt"));
        expense->setReceiptSize(150000);
        expense->setSyncedHash(digest(i, "expense"));
        context->insert(expense);
    }
    const auto saved = context->save();
    // Ends the whole process, not just this call, so a parent process can see the failure in the
    // exit code.
    if (!saved) {
        print(QStringLiteral("Enregistrement impossible : ") + saved.error().message());
        std::exit(1);
    }
}

bool generateIfAsked(int argc, char** argv)
{
    if ((argc != 3 && argc != 4) || qstrcmp(argv[1], "--generate") != 0)
        return false;
    // Created only once the arguments match, because a process can have one application object at
    // a time and the caller may need its own after a false return.
    QCoreApplication generator(argc, argv);
    // Text that is not a number converts to 0, so it counts as once, like zero or a negative
    // number.
    const int times = argc == 4 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    generate(QString::fromLocal8Bit(argv[2]), timesOver(busyWorkshop, times));
    return true;
}

} // namespace TenYearLibrary
