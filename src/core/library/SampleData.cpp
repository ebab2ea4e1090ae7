/*
 * Builds a demonstration client with one vehicle and one job, then generates two binary files and
 * hands them to the file library. The records are linked in the context first, because the files
 * need the vehicle as their owner. The stock bytes are random, and the tuned file is derived from
 * them by changing short blocks. Both are written to a working folder that lives until create()
 * returns, so they are still there while FileStore adds them.
 */
#include "SampleData.h"

#include "library/FileStore.h"
#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/JobStatus.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace SampleData {

namespace {

// Each name serves twice, for writing the file in the working folder and for finding it again when
// it is added to the library.
const QString stockName = QStringLiteral("GolfGTD_EDC17C74_ori.bin");
const QString tunedName = QStringLiteral("GolfGTD_EDC17C74_stage1.bin");

std::shared_ptr<Client> makeClient()
{
    auto client = std::make_shared<Client>();
    client->setFirstName(QStringLiteral("Client"));
    client->setLastName(QStringLiteral("Exemple"));
    client->setPhone(QStringLiteral("+32 470 00 00 00"));
    client->setEmail(QStringLiteral("client.exemple@example.com"));
    client->setStreet(QStringLiteral("Rue de l'Exemple 1"));
    client->setPostalCode(QStringLiteral("1000"));
    client->setCity(QStringLiteral("Bruxelles"));
    client->setNotes(QStringLiteral("Client de démonstration — vous pouvez le supprimer."));
    return client;
}

std::shared_ptr<Vehicle> makeVehicle()
{
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Volkswagen"));
    vehicle->setModel(QStringLiteral("Golf 7 GTD"));
    vehicle->setEngine(QStringLiteral("2.0 TDI 184"));
    vehicle->setYear(2018);
    vehicle->setPlate(QStringLiteral("1-ABC-123"));
    vehicle->setVin(QStringLiteral("WVWZZZAUZJW000000"));
    vehicle->setFuel(QStringLiteral("Diesel"));
    vehicle->setGearbox(QStringLiteral("DSG / Double embrayage"));
    vehicle->setEcu(QStringLiteral("Bosch EDC17C74"));
    vehicle->setTcu(QStringLiteral("DQ250"));
    vehicle->setMileage(98500);
    // Together with the job's 225 and 450, these give the four positive figures that
    // PowerCurve::make asks for, so the sample job has a power curve.
    vehicle->setStockHP(184);
    vehicle->setStockNm(380);
    return vehicle;
}

std::shared_ptr<Job> makeJob()
{
    auto job = std::make_shared<Job>();
    job->setService(QStringLiteral("Pack All In"));
    job->setStage(QStringLiteral("Stage 1"));
    job->setStatus(rawText(JobStatus::done));
    job->setTool(QStringLiteral("KESS3"));
    job->setReadMethod(QStringLiteral("OBD"));
    job->setMileage(98500);
    job->setPrice(499.0);
    job->setPaid(true);
    job->setTunedHP(225);
    job->setTunedNm(450);
    job->setNotes(QStringLiteral("Lecture OBD OK. Logs avant/après conformes."));
    return job;
}

QByteArray randomStockRead()
{
    QByteArray bytes(fileSize, Qt::Uninitialized);
    // The buffer starts uninitialized and is filled in 4-byte words: 2097152 / 4 = 524288. A
    // fileSize that is not a multiple of 4 would leave its last bytes unset.
    QRandomGenerator::system()->fillRange(
        reinterpret_cast<quint32*>(bytes.data()), qsizetype(bytes.size() / qsizetype(sizeof(quint32))));
    return bytes;
}

FileResult<void> write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The flush pushes buffered bytes out now, so that a failure such as a full disk is reported
    // here and not lost when the file closes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return FileError{FileError::Code::cannotWrite, path};
    return {};
}

// Removes the working folder when the call ends, however it ends.
class WorkingFolder {
public:
    explicit WorkingFolder(QString path) : m_path(std::move(path)) { }
    ~WorkingFolder() { QDir(m_path).removeRecursively(); }
    // A copy would remove the folder when it is destroyed, while the first object still uses it.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

} // namespace

// The array is taken by value, so the caller's stock read stays unchanged and can still be
// compared with the result.
QByteArray tuned(QByteArray stock, const std::array<qsizetype, 5>& blockLengths)
{
    for (size_t block = 0; block < blockOffsets.size(); ++block) {
        const qsizetype start = blockOffsets[block];
        // The end is cut at the size of the array; a block that starts past it is skipped, since
        // the loop then never runs.
        const qsizetype end = std::min(start + blockLengths[block], stock.size());
        for (qsizetype i = start; i < end; ++i) {
            if ((i - start) % 3 != 0)
                stock[i] = char(quint8(stock[i]) + 7);
        }
    }
    return stock;
}

FileResult<std::shared_ptr<Client>> create(ModelContext& context)
{
    const std::shared_ptr<Client> client = makeClient();
    context.insert(client);
    const std::shared_ptr<Vehicle> vehicle = makeVehicle();
    client->appendVehicle(vehicle);
    vehicle->appendJob(makeJob());

    const QString folder = QDir::temp().filePath(UuidText::make());
    if (!QDir().mkpath(folder))
        return FileError{FileError::Code::cannotCreateFolder, folder};
    // Declared only once the folder exists; from here each return, early or not, removes it.
    const WorkingFolder working(folder);

    const QByteArray stock = randomStockRead();
    if (FileResult<void> written = write(working.filePath(stockName), stock); !written)
        return written.error();
    std::array<qsizetype, 5> lengths{};
    for (qsizetype& length : lengths)
        length = qsizetype(QRandomGenerator::system()->bounded(int(minBlockLength), int(maxBlockLength) + 1));
    if (FileResult<void> written = write(working.filePath(tunedName), tuned(stock, lengths)); !written)
        return written.error();

    const FileOwner owner(vehicle);
    if (FileResult<std::shared_ptr<TuneFile>> added
        = FileStore::add(working.filePath(stockName), FileKind::original, owner, FileStore::filesFolder(context));
        !added)
        return added.error();
    if (FileResult<std::shared_ptr<TuneFile>> added
        = FileStore::add(working.filePath(tunedName), FileKind::modified, owner, FileStore::filesFolder(context));
        !added)
        return added.error();
    return client;
}

} // namespace SampleData
