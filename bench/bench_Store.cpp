// Opening, loading and saving the store of a busy workshop's ten years.
//
//   bench_Store [folder]
//
// Generates the library in the folder (a temporary one by default), then prints (a) the open and load time and its
// ratio to the sqlite3 program reading every row, (b) the time to save one changed record in this library and in a
// library of 1 000 records, (c) the peak memory after the load. The load runs in a child process of its own, so
// that the memory of the generation does not count.

#include "BenchSupport.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace BenchSupport;

struct Scale {
    int clients;
    int vehicles;
    int jobs;
    int files;
    int documents;
    int expenses;
};

constexpr Scale busyWorkshop{20000, 25000, 60000, 150000, 30000, 10000};
constexpr Scale smallWorkshop{100, 125, 300, 349, 100, 25}; // 1 000 records with the settings

QString digest(int seed, const char* salt)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(seed) + salt, QCryptographicHash::Sha256).toHex());
}

void generate(const QString& folder, const Scale& scale)
{
    static const QStringList firstNames{"Jean", "Marie", "Luc", "Sophie", "Ahmed", "Élodie", "Pieter", "Inès"};
    static const QStringList lastNames{"Dupont", "Janssens", "Peeters", "Maes", "Lambert", "Dubois", "Claes"};
    static const QStringList brands{"Volkswagen", "Audi", "BMW", "Peugeot", "Renault", "Mercedes", "Škoda"};
    const QDateTime start(QDate(2016, 1, 4), QTime(8, 0));
    auto context = openOrDie(folder);

    QList<std::shared_ptr<Client>> clients;
    for (int i = 0; i < scale.clients; ++i) {
        auto client = std::make_shared<Client>();
        client->setFirstName(firstNames.at(i % firstNames.size()));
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
        vehicle->setVin(QStringLiteral("WVWZZZ1KZ%1").arg(i, 8, 10, QChar(u'0')));
        vehicle->setPlate(QStringLiteral("1-ABC-%1").arg(i % 1000, 3, 10, QChar(u'0')));
        vehicle->setEcu(QStringLiteral("EDC17C%1").arg(i % 90));
        vehicle->setStockHP(90 + i % 200);
        vehicle->setStockNm(200 + i % 300);
        vehicle->setCreatedAt(start.addSecs(i * 12000));
        vehicle->setSyncedHash(digest(i, "vehicle"));
        clients.at(i % scale.clients)->appendVehicle(vehicle);
        vehicles << vehicle;
    }
    QList<std::shared_ptr<Job>> jobs;
    for (int i = 0; i < scale.jobs; ++i) {
        auto job = std::make_shared<Job>();
        job->setDate(start.addSecs(i * 5200));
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
    if (!saved) {
        print(QStringLiteral("Enregistrement impossible : ") + saved.error().message());
        std::exit(1);
    }
}

// The child: opens the store, and answers with the time it took and its peak memory.
int loadOnly(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    auto context = openOrDie(folder);
    const qint64 elapsed = timer.nsecsElapsed();
    print(QStringLiteral("%1 %2 %3").arg(elapsed).arg(statusKilobytes("VmHWM:")).arg(context->fetchCount<TuneFile>()));
    return 0;
}

qint64 sqliteReadAll(const QString& path)
{
    QStringList selects;
    for (const char* table :
        {"Client", "Vehicle", "Job", "TuneFile", "PendingDeletion", "BillingDocument", "BillingSettings", "Expense"})
        selects << QStringLiteral("SELECT * FROM \"%1\";").arg(QLatin1String(table));
    QList<qint64> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("sqlite3"), {path, selects.join(u' ')});
        process.waitForFinished(-1);
        runs << timer.nsecsElapsed();
    }
    return median(runs);
}

qint64 loadInChild(const QString& folder, qint64& peakKilobytes)
{
    QList<qint64> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), folder});
        process.waitForFinished(-1);
        const QList<QByteArray> answer = process.readAllStandardOutput().trimmed().split(' ');
        if (answer.size() != 3) {
            print(QStringLiteral("Le chargement a échoué."));
            std::exit(1);
        }
        runs << answer.at(0).toLongLong();
        peakKilobytes = std::max(peakKilobytes, answer.at(1).toLongLong());
    }
    return median(runs);
}

// Median time of a save after one edit of one job.
qint64 saveOneEdit(const QString& folder)
{
    auto context = openOrDie(folder);
    const auto jobs = context->fetch<Job>();
    QList<qint64> runs;
    for (int i = 0; i < 21; ++i) {
        jobs.at((i * 7919) % jobs.size())->setNotes(QStringLiteral("Note %1").arg(i));
        QElapsedTimer timer;
        timer.start();
        if (!context->save()) {
            print(QStringLiteral("Enregistrement impossible."));
            std::exit(1);
        }
        runs << timer.nsecsElapsed();
    }
    return median(runs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--load")
        return loadOnly(arguments.at(2));

    QTemporaryDir temporary;
    const QString root = arguments.size() > 1 ? arguments.at(1) : temporary.path();
    const QString busy = QDir(root).filePath(QStringLiteral("busy"));
    const QString small = QDir(root).filePath(QStringLiteral("small"));
    QDir(busy).removeRecursively();
    QDir(small).removeRecursively();
    QDir().mkpath(busy);
    QDir().mkpath(small);

    QElapsedTimer timer;
    timer.start();
    generate(busy, busyWorkshop);
    const qint64 generation = timer.nsecsElapsed();
    generate(small, smallWorkshop);
    const QString busyFile = QDir(busy).filePath(ModelContext::storeFileName);
    print(QStringLiteral("Library: %1 clients, %2 vehicles, %3 jobs, %4 tune files, %5 documents of 3 lines, %6 "
                         "expenses; %7 MB on disk, written in one save in %8 s")
              .arg(busyWorkshop.clients)
              .arg(busyWorkshop.vehicles)
              .arg(busyWorkshop.jobs)
              .arg(busyWorkshop.files)
              .arg(busyWorkshop.documents)
              .arg(busyWorkshop.expenses)
              .arg(double(QFileInfo(busyFile).size()) / 1e6, 0, 'f', 1)
              .arg(double(generation) / 1e9, 0, 'f', 1));

    qint64 peakKilobytes = 0;
    const qint64 load = loadInChild(busy, peakKilobytes);
    const qint64 sqlite = sqliteReadAll(busyFile);
    print(QStringLiteral("(a) open + load: %1 ms; sqlite3 reading every row: %2 ms; ratio %3 (goal <= 3)")
              .arg(milliseconds(load), 0, 'f', 0)
              .arg(milliseconds(sqlite), 0, 'f', 0)
              .arg(double(load) / double(sqlite), 0, 'f', 2));

    const qint64 saveBusy = saveOneEdit(busy);
    const qint64 saveSmall = saveOneEdit(small);
    print(QStringLiteral("(b) save of one changed record: %1 ms in this library, %2 ms in a library of 1 000 records; "
                         "ratio %3 (goal <= 2)")
              .arg(milliseconds(saveBusy), 0, 'f', 2)
              .arg(milliseconds(saveSmall), 0, 'f', 2)
              .arg(double(saveBusy) / double(saveSmall), 0, 'f', 2));

    print(QStringLiteral("(c) peak memory after load: %1 MB (goal <= 400 MB)")
              .arg(double(peakKilobytes) / 1024, 0, 'f', 0));
    return 0;
}
