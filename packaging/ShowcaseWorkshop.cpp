/*
 * Fills a folder with a small example workshop: clients with their vehicles, a year of jobs on
 * those vehicles, and records of the files read and tuned. Maker draws everything from the
 * constant tables with one seeded generator, and dates and statuses are worked out from the moment
 * passed in rather than from the clock. Clients must be made before jobs, because each job picks
 * from the vehicles gathered along the way. The save comes last, and a failure to open or save is
 * reported on stderr and returned as false.
 */
#include "ShowcaseWorkshop.h"

#include "model/Client.h"
#include "model/FileKind.h"
#include "model/Job.h"
#include "model/JobStatus.h"
#include "model/LibraryID.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

#include <random>

namespace ShowcaseWorkshop {

namespace {

// One row of the table below. The stock figures are copied to the vehicle, while the tuned ones
// are only read later, when a job on that vehicle changes its power. The texts are UTF-8 and must
// go through QString::fromUtf8.
struct Model {
    const char* brand;
    const char* model;
    const char* engine;
    const char* fuel;
    int stockHP;
    int stockNm;
    int tunedHP;
    int tunedNm;
    const char* ecu;
};

// Vehicles a Belgian workshop tunes most, with their stock figures and those of their usual first stage.
const Model models[] = {
    {"Volkswagen", "Golf VIII", "2.0 TDI 150", "Diesel", 150, 360, 185, 410, "Bosch MD1CS004"},
    {"Audi", "A4 Avant", "2.0 TDI 190", "Diesel", 190, 400, 230, 470, "Bosch EDC17CP54"},
    {"BMW", "320d", "2.0d 190", "Diesel", 190, 400, 230, 480, "Bosch MD1CS001"},
    {"Peugeot", "308 SW", "1.5 BlueHDi 130", "Diesel", 130, 300, 160, 360, "Bosch MD1CS003"},
    {"Renault", "Mégane", "1.5 dCi 115", "Diesel", 115, 260, 140, 310, "Continental SID310"},
    {"Ford", "Ranger", "2.0 EcoBlue 170", "Diesel", 170, 420, 210, 490, "Bosch MD1CS015"},
    {"Mercedes-Benz", "Sprinter", "2.1 CDI 143", "Diesel", 143, 330, 180, 400, "Delphi CRD3"},
    {"Škoda", "Octavia Combi", "2.0 TDI 150", "Diesel", 150, 360, 185, 410, "Bosch MD1CS004"},
    {"Toyota", "Hilux", "2.4 D-4D 150", "Diesel", 150, 400, 180, 460, "Denso 89663"},
    {"Volkswagen", "Transporter T6.1", "2.0 TDI 150", "Diesel", 150, 340, 185, 410, "Bosch EDC17C64"},
    {"BMW", "M140i", "3.0 340", "Essence", 340, 500, 400, 580, "Bosch MG1CS003"},
    {"Audi", "S3 Sportback", "2.0 TFSI 310", "Essence", 310, 400, 370, 480, "Bosch MG1CS111"},
    {"Ford", "Focus ST", "2.3 EcoBoost 280", "Essence", 280, 420, 320, 480, "Bosch MG1CS018"},
    {"Fiat", "Ducato", "2.3 MultiJet 140", "Diesel", 140, 350, 175, 420, "Bosch EDC17C69"},
    {"Volvo", "XC60", "D4 190", "Diesel", 190, 400, 225, 460, "Denso 89663"},
    {"Citroën", "Berlingo", "1.5 BlueHDi 100", "Diesel", 100, 250, 130, 310, "Bosch MD1CS003"},
};

const char* const firstNames[]
    = {"Julien", "Sophie", "Thomas", "Laura", "Maxime", "Camille", "Nicolas", "Sarah", "Antoine", "Manon", "Kevin",
        "Élodie", "Mehdi", "Jonathan", "Pieter", "Lotte", "Bram", "Amandine", "Quentin", "Nathalie"};
const char* const lastNames[] = {"Dupont", "Lambert", "Dubois", "Martin", "Simon", "Leclercq", "Renard", "Wouters",
    "Peeters", "Janssens", "Maes", "Mertens", "Lejeune", "Lemaire", "Hermans", "Claes", "Goossens", "Henrard",
    "Collard", "Deprez", "Thiry", "Gillet"};

// Code and city sit in one row so that a single draw cannot pair a city with another's postal
// code.
struct Town {
    const char* postalCode;
    const char* city;
};
const Town towns[] = {{"5000", "Namur"}, {"4000", "Liège"}, {"6000", "Charleroi"}, {"7000", "Mons"}, {"1300", "Wavre"},
    {"5030", "Gembloux"}, {"4500", "Huy"}, {"5500", "Dinant"}, {"1348", "Louvain-la-Neuve"}, {"1400", "Nivelles"}};
const char* const streets[] = {"Rue de Fer", "Chaussée de Louvain", "Rue des Champs", "Avenue de la Gare",
    "Rue du Moulin", "Chaussée de Namur", "Rue Saint-Gilles", "Place Communale"};

struct Service {
    const char* name;
    int weight; // how often, among all
    double price; // VAT included
    bool tuned; // whether the engine's power changes
    int extraHP; // over the model's first stage
};
// The weights add up to 100 at present and so read as percentages, but service() sums them itself,
// so a new row needs no rebalancing.
const Service services[] = {
    {"Reprogrammation moteur", 52, 490, true, 0},
    {"Pack All In", 14, 790, true, 8},
    {"Reprogrammation boîte automatique", 9, 450, false, 0},
    {"Reprogrammation moteur (domicile)", 11, 590, true, 0},
    {"Suppression vitesse maximale", 8, 150, false, 0},
    {"Conversion E85 / Éthanol", 6, 690, true, 15},
};

constexpr int clientCount = 46;
constexpr int months = 12;
// A repeated entry doubles its chance in an even draw: KESS3 comes up half the time, as OBD does
// below.
const char* const tools[] = {"KESS3", "KESS3", "K-TAG", "Autotuner"};
const char* const readMethods[] = {"OBD", "OBD", "Bench", "Boot"};

// Holds the state shared by the drawing methods: the reference moment, the generator and the
// vehicles made so far. Call clients() before jobs(), since with no vehicles job() would draw from
// an empty range.
class Maker {
public:
    // The fixed seed repeats the same draws on each run with the same standard library and moment.
    // Adding, removing or reordering one draw changes those that follow it, and so the whole
    // example after that point.
    explicit Maker(const QDateTime& now) : m_now(now), m_random(20240917) { }

    // Makes 46 clients, seven of them with a company, and 56 vehicles, since every fifth client
    // from the first gets a second one. Names are drawn independently, so two clients may share a
    // name and the email built from it.
    void clients(ModelContext& context)
    {
        for (int i = 0; i < clientCount; ++i) {
            auto client = std::make_shared<Client>();
            const QString first = QString::fromUtf8(pick(firstNames));
            const QString last = QString::fromUtf8(pick(lastNames));
            client->setFirstName(first);
            client->setLastName(last);
            if (i % 7 == 3)
                client->setCompany(QStringLiteral("Transports %1 SRL").arg(last));
            client->setEmail(QStringLiteral("%1.%2@exemple.be").arg(plain(first), plain(last)));
            // Starting at 10 keeps each group at two digits without padding.
            client->setPhone(QStringLiteral("+32 47%1 %2 %3 %4")
                                 .arg(number(0, 9))
                                 .arg(number(10, 99))
                                 .arg(number(10, 99))
                                 .arg(number(10, 99)));
            const Town& town = pick(towns);
            client->setStreet(QStringLiteral("%1 %2").arg(QString::fromUtf8(pick(streets))).arg(number(1, 180)));
            client->setPostalCode(QString::fromUtf8(town.postalCode));
            client->setCity(QString::fromUtf8(town.city));
            // Set before vehicle() is called, which copies this date to the vehicle.
            client->setCreatedAt(m_now.addDays(-number(30, 400)));
            context.insert(client);
            m_clients.append(client);
            vehicle(*client);
            if (i % 5 == 0)
                vehicle(*client);
        }
    }

    // Each month a few more interventions than the one before, as a workshop that grows; this month's up to today,
    // a few still to come.
    void jobs()
    {
        const QDate today = m_now.date();
        for (int back = months - 1; back >= 0; --back) {
            // Going back from the first of the month keeps addMonths from having to shorten the
            // day, as it would from the 31st.
            const QDate first = QDate(today.year(), today.month(), 1).addMonths(-back);
            // The base grows from 11 for the oldest month to 17 for the current one, plus up to
            // four at random. The loop below scales it to the days elapsed: 18 jobs on the 10th of
            // a 30-day month give 18 * 10 / 30 = 6. Multiplying first matters, as 10 / 30 alone
            // would be 0.
            const int count = 11 + (months - back) / 2 + number(0, 4);
            const int lastDay = back == 0 ? today.day() : first.daysInMonth();
            for (int i = 0; i < count * lastDay / first.daysInMonth(); ++i)
                job(moment(first, lastDay));
        }
        // The halved index spaces the planned jobs unevenly: 1, 3, 4 and 6 days ahead, at 11:00,
        // 13:00, 15:00 and 17:00.
        for (int i = 1; i <= 4; ++i)
            job(QDateTime(today.addDays(i + i / 2), QTime(9 + 2 * i, 0)));
    }

private:
    // Takes the array by reference so that its length comes from the type, and tables can grow
    // without a count to update. The result refers into the table itself.
    template <class T, size_t N> const T& pick(const T (&list)[N]) { return list[number(0, int(N) - 1)]; }
    // Both ends are included, and low must not exceed high.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // A working hour of one of the month's days, up to the last one given.
    QDateTime moment(const QDate& first, int lastDay)
    {
        const QDate day = first.addDays(number(0, lastDay - 1));
        const int hour = number(8, 17);
        // Times run from 08:00 to 17:45 in quarter hours. One drawn for today may be later than
        // m_now, which is why status() compares dates only.
        return QDateTime(day, QTime(hour, 15 * number(0, 3)));
    }

    // Decomposition splits an accented letter into its base letter and a mark, and the mark is
    // then removed with everything else outside A to Z: Élodie becomes elodie. A letter that does
    // not decompose, such as ø, would be dropped entirely.
    static QString plain(const QString& name)
    {
        return name.normalized(QString::NormalizationForm_D)
            .remove(QRegularExpression(QStringLiteral("[^A-Za-z]")))
            .toLower();
    }

    void vehicle(Client& client)
    {
        const Model& model = pick(models);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QString::fromUtf8(model.brand));
        vehicle->setModel(QString::fromUtf8(model.model));
        vehicle->setEngine(QString::fromUtf8(model.engine));
        vehicle->setFuel(QString::fromUtf8(model.fuel));
        vehicle->setEcu(QString::fromUtf8(model.ecu));
        vehicle->setYear(number(2015, 2023));
        vehicle->setPlate(QStringLiteral("%1-%2%3%4-%5")
                              .arg(number(1, 2))
                              .arg(QChar(u'A' + number(0, 25)))
                              .arg(QChar(u'A' + number(0, 25)))
                              .arg(QChar(u'A' + number(0, 25)))
                              .arg(number(1, 999), 3, 10, QChar(u'0')));
        vehicle->setStockHP(model.stockHP);
        vehicle->setStockNm(model.stockNm);
        vehicle->setMileage(number(20, 180) * 1000);
        vehicle->setCreatedAt(client.createdAt());
        client.appendVehicle(vehicle);
        // The pointer stays valid because model refers to a row of the constant table, not to a
        // local copy.
        m_vehicles.append({vehicle, &model});
    }

    // Draws a service in proportion to its weight by walking the table and subtracting each weight
    // passed. With a draw of 70, 52 leaves 18, then 14 leaves 4, which is below 9, so the third
    // service is returned.
    const Service& service()
    {
        int total = 0;
        for (const Service& service : services)
            total += service.weight;
        int drawn = number(0, total - 1);
        for (const Service& service : services) {
            if (drawn < service.weight)
                return service;
            drawn -= service.weight;
        }
        // Not reached while the weights are positive, since the draw is below their total; it
        // gives the function a return value on every path.
        return services[0];
    }

    void job(const QDateTime& date)
    {
        const auto& [vehicle, model] = m_vehicles.at(number(0, int(m_vehicles.size()) - 1));
        const Service& service = this->service();
        auto job = std::make_shared<Job>();
        job->setDate(date);
        job->setService(QString::fromUtf8(service.name));
        job->setStage(service.tuned ? QStringLiteral("Stage 1") : QStringLiteral("—"));
        job->setTool(QString::fromUtf8(pick(tools)));
        job->setReadMethod(QString::fromUtf8(pick(readMethods)));
        // Dereferenced without a check because vehicle() sets a mileage on each vehicle it adds.
        job->setMileage(*vehicle->mileage());
        // Cars of 250 hp or more cost 200 extra: Pack All In on the 340 hp M140i comes to 990,
        // with 408 hp and 596 Nm after tuning.
        job->setPrice(service.price + (model->stockHP >= 250 ? 200 : 0));
        if (service.tuned) {
            job->setTunedHP(model->tunedHP + service.extraHP);
            job->setTunedNm(model->tunedNm + 2 * service.extraHP);
        }
        // Counts calendar days, negative for a planned job. Jobs older than 21 days are paid,
        // those from today back to 21 days are paid six times in ten, and planned ones are not.
        const qint64 age = date.daysTo(m_now);
        job->setStatus(status(date));
        // The last weeks' bills are not all paid yet.
        job->setPaid(age > 21 || (age >= 0 && number(0, 9) < 6));
        vehicle->appendJob(job);
        // A finished job more than three days old gets its files; a more recent one does so two
        // times in three. The status must be set before this test.
        if (job->jobStatus() == JobStatus::done && (age > 3 || number(0, 2) > 0))
            files(*job, *vehicle, *model);
    }

    QString status(const QDateTime& date) const
    {
        if (date.date() > m_now.date())
            return QStringLiteral("Planifié");
        return date.date() == m_now.date() ? QStringLiteral("En cours") : QStringLiteral("Terminé");
    }

    // The stock read and the tuned file, as the workshop keeps them; only their records, which is all the screens
    // read of them.
    void files(Job& job, const Vehicle& vehicle, const Model& model)
    {
        const QString stem
            = QStringLiteral("%1_%2").arg(vehicle.model(), QString::fromUtf8(model.engine)).replace(u' ', u'_');
        // Drawn once, outside the loop, so that the original and the modified file have the same
        // size, from 1 to 4 MiB.
        const qint64 size = qint64(number(1, 4)) * 1024 * 1024;
        for (const auto& [kind, suffix] : {std::pair{FileKind::original, QStringLiteral("ori")},
                 std::pair{FileKind::modified, QStringLiteral("stage1")}}) {
            const QString name = QStringLiteral("%1_%2.bin").arg(stem, suffix);
            // Digests the name and the job's identifier, not any file content. The suffix
            // separates a job's two files, and the identifier separates jobs on the same model.
            const QString sha = QString::fromLatin1(
                QCryptographicHash::hash((name + job.uuid()).toUtf8(), QCryptographicHash::Sha256).toHex());
            auto file = std::make_shared<TuneFile>(kind, name, QString(), size, sha);
            file->setStoredPath(file->uuid() + u'/' + name);
            file->setAddedAt(job.date().addSecs(1800));
            job.appendFile(file);
        }
    }

    QDateTime m_now;
    std::minstd_rand m_random;
    QList<std::shared_ptr<Client>> m_clients;
    // Each vehicle with its table row, which gives job() the tuned figures and files() the engine
    // name.
    QList<std::pair<std::shared_ptr<Vehicle>, const Model*>> m_vehicles;
};

} // namespace

bool fill(const QString& folder, const QDateTime& now)
{
    QTextStream err(stderr);
    QDir().mkpath(folder);
    auto opened = ModelContext::open(folder, LibraryID::local());
    if (!opened) {
        err << "cannot open the example library: " << opened.error().message() << "\n";
        return false;
    }
    auto context = std::move(opened).value();
    Maker maker(now);
    maker.clients(*context);
    maker.jobs();
    const auto saved = context->save();
    if (!saved) {
        err << "cannot save the example library: " << saved.error().message() << "\n";
        return false;
    }
    return true;
}

} // namespace ShowcaseWorkshop
