#pragma once

#include "SyncFixture.h"
#include "TestPaths.h"

#include "sync/LocalImport.h"
#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include <QDirIterator>
#include <QProcess>
#include <QSet>

// The application folder of one machine that has used the local mode and now signs in to an account: the local
// library and the account's library side by side, filled to show what the import must and must not do.
//
// Local library:
//   Lambert    vehicle with its own photo, a job with a stock read and a tuned file      imported, cleaned
//              (the tuned file's place in the account already holds its bytes)
//   Martin     vehicle, job with a file whose place in the account holds other bytes     imported, cleaned
//   Dupont     vehicle, and an invoice whose number the account already has               imported, stays (invoice)
//   Renard     vehicle, job with a file missing on disk and one whose bytes changed      imported, stays (files)
//   Tardif     uuid of a vehicle of the account; vehicle, job, file                       not imported, stays
//   a vehicle without client, a job without vehicle, a file without owner                 not imported, stay
//   invoices 3 and 7 and credit note 2 of 2025, a draft quote                             imported, cleaned
//   a draft whose uuid the account holds                                                  not imported, stays
//   expenses with a receipt, without, with its receipt missing on disk                    imported (the last stays)
//   an expense whose uuid the account holds                                               not imported, stays
//   settings with a seller and counters                                                   seller taken
// Account's library: a client with a vehicle (Tardif's uuid), invoice F2025-0005, a draft and an expense of the
// uuids above, blank settings, a stray file where Martin's file goes, and one change not saved yet.
struct ImportFixture {
    SyncServer server;
    std::unique_ptr<SyncSide> account = server.side();
    QString root = account->root.path();
    QString localFolder;
    std::unique_ptr<ModelContext> local;
    QMap<QString, QString> uuids; // by name

    static inline const QByteArray strayBytes = "octets d'un autre fichier";

    ImportFixture()
    {
        localFolder = FileStore::libraryFolder(root, LibraryID::local());
        QDir().mkpath(localFolder);
        local = TestStore::open(localFolder, LibraryID::local());
        fillAccount();
        fillLocal();
        closeLocal();
    }

    QString localFiles() const { return FileStore::filesFolder(localFolder); }
    ModelContext& accountContext() const { return *account->context; }

    void openLocal() { local = TestStore::open(localFolder, LibraryID::local()); }
    void closeLocal() { local.reset(); }

    Result<LocalImport::Summary, LocalImport::Error> runImport()
    {
        return LocalImport::importLocal(*account->context, account->account, localFolder);
    }

    template <class T> std::shared_ptr<T> add(ModelContext& context, std::shared_ptr<T> record, const QString& name)
    {
        context.insert(record);
        uuids.insert(name, record->uuid());
        return record;
    }

    static QString sha(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // A tune file of the local library; onDisk is what its stored file holds (nothing: no file at all).
    std::shared_ptr<TuneFile> localFile(const std::optional<FileOwner>& owner, const QString& name,
        const QByteArray& bytes, const std::optional<QByteArray>& onDisk, FileKind kind = FileKind::original)
    {
        const QString uuid = UuidText::make();
        auto file = std::make_shared<TuneFile>(kind, name + QStringLiteral(".bin"),
            uuid + QStringLiteral("/") + name + QStringLiteral(".bin"), bytes.size(), sha(bytes));
        file->setUuid(uuid);
        file->setNote(QStringLiteral("note ") + name);
        if (owner)
            owner->append(file);
        else
            local->insert(file);
        uuids.insert(name, uuid);
        if (onDisk)
            write(localFiles() + u'/' + file->storedPath(), *onDisk);
        return file;
    }

    std::shared_ptr<Expense> localExpense(const QString& name, const std::optional<QByteArray>& receipt, bool onDisk)
    {
        auto expense = add(*local, std::make_shared<Expense>(), name);
        expense->setSupplier(QStringLiteral("Fournisseur ") + name);
        expense->setNetCents(10000);
        expense->setVatCents(2100);
        if (receipt) {
            expense->setReceiptName(QStringLiteral("facture ") + name + QStringLiteral(".pdf"));
            expense->setReceiptSize(receipt->size());
            expense->setReceiptSha256(sha(*receipt));
            if (onDisk)
                write(localFiles() + u'/' + expense->receiptPath(), *receipt);
        }
        return expense;
    }

    std::shared_ptr<BillingDocument> document(ModelContext& context, const QString& name, DocumentKind kind,
        const std::optional<QString>& number, const std::optional<qint64>& counter,
        const std::shared_ptr<Client>& client)
    {
        auto document = add(context, std::make_shared<BillingDocument>(kind), name);
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation ") + name;
        line.unitCents = 45000;
        document->setLines({line});
        if (number) {
            document->setNumber(number);
            document->setCounter(counter);
            document->setPeriod(QStringLiteral("2025"));
            document->setStatus(DocumentStatus::issued);
            document->setIssueDate(QDateTime(QDate(2025, 3, 14), QTime(0, 0)));
        }
        document->setClient(client);
        return document;
    }

    std::shared_ptr<Client> client(ModelContext& context, const QString& name)
    {
        auto client = add(context, std::make_shared<Client>(), name);
        client->setLastName(name);
        client->setCity(QStringLiteral("Liège"));
        return client;
    }

    std::shared_ptr<Vehicle> vehicle(
        ModelContext& context, const std::shared_ptr<Client>& owner, const QString& name, const QString& brand)
    {
        auto vehicle = add(context, std::make_shared<Vehicle>(), name);
        vehicle->setBrand(brand);
        vehicle->setModel(QStringLiteral("Modèle ") + name);
        if (owner)
            vehicle->setClient(owner);
        return vehicle;
    }

    std::shared_ptr<Job> job(ModelContext& context, const std::shared_ptr<Vehicle>& owner, const QString& name)
    {
        auto job = add(context, std::make_shared<Job>(), name);
        job->setService(QStringLiteral("Stage 1 ") + name);
        job->setPrice(450.0);
        if (owner)
            job->setVehicle(owner);
        return job;
    }

    void fillAccount()
    {
        ModelContext& context = *account->context;
        auto owner = client(context, QStringLiteral("Compte"));
        auto held = vehicle(context, owner, QStringLiteral("compte-vehicule"), QStringLiteral("BMW"));
        uuids.insert(QStringLiteral("Tardif"), held->uuid());
        uuids.remove(QStringLiteral("compte-vehicule"));
        document(
            context, QStringLiteral("compte-facture"), DocumentKind::invoice, QStringLiteral("F2025-0005"), 5, owner);
        auto heldDocument = document(context, QStringLiteral("doublon-document"), DocumentKind::quote, {}, {}, {});
        auto heldExpense = add(context, std::make_shared<Expense>(), QStringLiteral("doublon-depense"));
        heldExpense->setSupplier(QStringLiteral("Fournisseur du compte"));
        BillingSettings::current(context, account->account);
        QVERIFY(context.save());
        // A change of the user's, not saved yet when the import runs.
        owner->setNotes(QStringLiteral("modifié, pas encore enregistré"));
    }

    void fillLocal()
    {
        ModelContext& context = *local;
        const auto lambert = client(context, QStringLiteral("Lambert"));
        const auto audi = vehicle(context, lambert, QStringLiteral("Lambert-vehicule"), QStringLiteral("Audi"));
        localFile(FileOwner(audi), QStringLiteral("photo"), "photo de l'Audi", QByteArray("photo de l'Audi"),
            FileKind::photo);
        const auto lambertJob = job(context, audi, QStringLiteral("Lambert-job"));
        localFile(
            FileOwner(lambertJob), QStringLiteral("origine"), "lecture d'origine", QByteArray("lecture d'origine"));
        const auto same = localFile(FileOwner(lambertJob), QStringLiteral("modifie"), "fichier modifié",
            QByteArray("fichier modifié"), FileKind::modified);
        // Left by an earlier import: the same bytes, kept as they are.
        write(account->files() + u'/' + same->storedPath(), "fichier modifié");

        const auto martin = client(context, QStringLiteral("Martin"));
        const auto golf = vehicle(context, martin, QStringLiteral("Martin-vehicule"), QStringLiteral("Volkswagen"));
        const auto martinJob = job(context, golf, QStringLiteral("Martin-job"));
        const auto placed = localFile(
            FileOwner(martinJob), QStringLiteral("remplace"), "lecture de la Golf", QByteArray("lecture de la Golf"));
        write(account->files() + u'/' + placed->storedPath(), strayBytes);

        const auto dupont = client(context, QStringLiteral("Dupont"));
        vehicle(context, dupont, QStringLiteral("Dupont-vehicule"), QStringLiteral("Peugeot"));
        document(
            context, QStringLiteral("numero-pris"), DocumentKind::invoice, QStringLiteral("F2025-0005"), 5, dupont);

        const auto renard = client(context, QStringLiteral("Renard"));
        const auto clio = vehicle(context, renard, QStringLiteral("Renard-vehicule"), QStringLiteral("Renault"));
        const auto renardJob = job(context, clio, QStringLiteral("Renard-job"));
        localFile(FileOwner(renardJob), QStringLiteral("absent"), "jamais écrit", std::nullopt);
        localFile(FileOwner(renardJob), QStringLiteral("altere"), "octets enregistrés", QByteArray("octets changés"));

        auto tardif = std::make_shared<Client>();
        tardif->setLastName(QStringLiteral("Tardif"));
        tardif->setUuid(uuids.value(QStringLiteral("Tardif")));
        context.insert(tardif);
        const auto tardifCar = vehicle(context, tardif, QStringLiteral("Tardif-vehicule"), QStringLiteral("Fiat"));
        const auto tardifJob = job(context, tardifCar, QStringLiteral("Tardif-job"));
        localFile(FileOwner(tardifJob), QStringLiteral("tardif"), "lecture Tardif", QByteArray("lecture Tardif"));

        vehicle(context, nullptr, QStringLiteral("sans-client"), QStringLiteral("Opel"));
        job(context, nullptr, QStringLiteral("sans-vehicule"));
        localFile(std::nullopt, QStringLiteral("sans-proprietaire"), "fichier seul", QByteArray("fichier seul"));

        document(context, QStringLiteral("facture-3"), DocumentKind::invoice, QStringLiteral("F2025-0003"), 3, lambert);
        document(context, QStringLiteral("facture-7"), DocumentKind::invoice, QStringLiteral("F2025-0007"), 7, martin);
        document(context, QStringLiteral("note-2"), DocumentKind::credit, QStringLiteral("NC2025-0002"), 2, lambert);
        document(context, QStringLiteral("brouillon"), DocumentKind::quote, {}, {}, lambert);
        auto sameUuid = document(context, QStringLiteral("doublon-document-local"), DocumentKind::invoice, {}, {}, {});
        sameUuid->setUuid(uuids.value(QStringLiteral("doublon-document")));

        localExpense(QStringLiteral("avec-justificatif"), QByteArray("justificatif PDF"), true);
        localExpense(QStringLiteral("sans-justificatif"), std::nullopt, false);
        localExpense(QStringLiteral("justificatif-absent"), QByteArray("jamais écrit"), false);
        auto sameExpense = localExpense(QStringLiteral("doublon-depense-local"), std::nullopt, false);
        sameExpense->setUuid(uuids.value(QStringLiteral("doublon-depense")));

        auto settings = BillingSettings::current(context, std::nullopt);
        PartyInfo seller;
        seller.name = QStringLiteral("Émile Durand");
        seller.company = QStringLiteral("Atelier Durand");
        seller.vatNumber = QStringLiteral("BE0123456749");
        settings->setSeller(seller);
        settings->setInvoicePattern(QStringLiteral("FA{AAAA}-{N:3}"));
        settings->setLocalCounters({{QStringLiteral("invoice|2025"), 7}});
        QVERIFY(context.save());
    }

    // ---- What the tests compare

    template <class T> static QString stateOf(const T& record, const std::optional<QString>& parent)
    {
        const auto bytes = SyncCoding::encode(SyncPayloads::payload(record));
        return bytes ? SyncCoding::hash(parent, *bytes) : QStringLiteral("(cannot encode)");
    }
    template <class T> static std::optional<QString> uuidOf(const std::shared_ptr<T>& record)
    {
        return record ? std::optional<QString>(record->uuid()) : std::nullopt;
    }

    // Every record as "kind uuid exchanged-state syncedHash": what it holds, under which parent.
    static QStringList records(const ModelContext& context)
    {
        QStringList lines;
        const auto add = [&lines](const QString& kind, const auto& list, const auto& parentOf) {
            for (const auto& record : list)
                lines.append(kind + u' ' + record->uuid() + u' ' + stateOf(*record, parentOf(*record)) + u' '
                    + record->syncedHash());
        };
        const auto none = [](const auto&) { return std::optional<QString>(); };
        add(QStringLiteral("client"), context.fetch<Client>(), none);
        add(QStringLiteral("vehicle"), context.fetch<Vehicle>(), [](const Vehicle& v) { return uuidOf(v.client()); });
        add(QStringLiteral("job"), context.fetch<Job>(), [](const Job& j) { return uuidOf(j.vehicle()); });
        add(QStringLiteral("file"), context.fetch<TuneFile>(),
            [](const TuneFile& f) { return SyncPayloads::parentUuid(f); });
        add(QStringLiteral("document"), context.fetch<BillingDocument>(),
            [](const BillingDocument& d) { return uuidOf(d.client()); });
        add(QStringLiteral("expense"), context.fetch<Expense>(), none);
        add(QStringLiteral("profile"), context.fetch<BillingSettings>(), none);
        for (const auto& settings : context.fetch<BillingSettings>()) {
            for (auto it = settings->localCounters().begin(); it != settings->localCounters().end(); ++it)
                lines.append(QStringLiteral("counter %1 %2").arg(it.key()).arg(it.value()));
        }
        for (const auto& file : context.fetch<TuneFile>())
            lines.append(
                QStringLiteral("stored ") + file->uuid() + u' ' + file->storedPath() + u' ' + file->uploadedSha());
        lines.sort();
        return lines;
    }

    // Every file and folder of a library folder but the store's own, a file with its digest.
    static QStringList tree(const QString& folder)
    {
        QStringList lines;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(folder).relativeFilePath(path);
            if (relative.startsWith(QStringLiteral("Mervalon.store")))
                continue;
            lines.append(
                relative + u' ' + (it.fileInfo().isDir() ? QStringLiteral("(folder)") : SyncSide::digestOf(path)));
        }
        lines.sort();
        return lines;
    }

    // Both libraries whole: the account's context as it is in memory, the local store as stored, and both folders.
    struct State {
        QStringList account, accountStored, local, accountFiles, localFiles;
        bool accountPending = false;
        friend bool operator==(const State&, const State&) = default;
    };
    State state()
    {
        State s;
        s.account = records(*account->context);
        s.accountPending = account->context->hasChanges();
        {
            // What the account's file holds, read by a second connection.
            auto stored = ModelContext::open(account->folder);
            s.accountStored = stored ? records(*stored.value()) : QStringList{QStringLiteral("(cannot open)")};
        }
        openLocal();
        s.local = records(*local);
        closeLocal();
        s.accountFiles = tree(account->folder);
        s.localFiles = tree(localFolder);
        return s;
    }

    // The kind and uuid of every record line.
    static QSet<QString> identities(const QStringList& lines)
    {
        QSet<QString> set;
        for (const QString& line : lines) {
            const QStringList parts = line.split(u' ');
            if (parts.size() >= 2 && parts.first() != u"counter" && parts.first() != u"stored")
                set.insert(parts.at(0) + u' ' + parts.at(1));
        }
        return set;
    }

    // What sha256sum says of a file, as a second opinion on the copies.
    static QString sha256sum(const QString& path)
    {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        process.waitForFinished(30000);
        return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
    }

    // A copy of a library folder, for a person to look at.
    static void keep(const QString& folder, const QString& as)
    {
        const QString target = QDir(TestPaths::outputDir(QStringLiteral("import"))).filePath(as);
        QDir(target).removeRecursively();
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QDir().mkpath(target);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString to = QDir(target).filePath(QDir(folder).relativeFilePath(path));
            if (it.fileInfo().isDir())
                QDir().mkpath(to);
            else
                QFile::copy(path, to);
        }
    }
};
