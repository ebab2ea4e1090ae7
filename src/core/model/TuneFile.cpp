/*
 * Holds a tune file's data in a compact form and gives it back as plain texts. A kind from the
 * table is kept as an index, a stored path made of uuid and name as a flag, and an uploaded digest
 * equal to the content's as another flag; whatever does not fit goes into the separately allocated
 * Uncommon. The getters rebuild the full values and the hold methods choose the form. Since the
 * flags borrow from the uuid, the name and the content digest, each of these has to be preceded by
 * writing out the borrowed value when it changes.
 */
#include "TuneFile.h"

#include "Job.h"
#include "LinkPairs.h"
#include "ModelContext.h"
#include "Vehicle.h"
#include "platform/UuidText.h"
#include "store/FieldVisitor.h"

#include <algorithm>

namespace {

constexpr auto& kindEntries = RawEnumTable<FileKind>::entries;

// The kinds' own texts, made once: the raw kind of most files is one of these.
const QString& knownKindText(size_t index)
{
    // Made once so that kindRaw can return a reference to a shared string instead of building one
    // for each file.
    static const auto texts = [] {
        std::array<QString, kindEntries.size()> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = QString::fromUtf16(kindEntries[i].raw);
        return made;
    }();
    return texts[index];
}

// Lets getters that return a reference answer for a file without Uncommon.
const QString& nullText()
{
    static const QString text;
    return text;
}

// A null digest is what a file without the value holds; an empty text is a value of its own.
bool isNull(const DigestText& digest)
{
    return digest.isEmpty() && digest.text().isNull();
}

} // namespace

// The name is set in the initialiser list and the uuid first in the body, because holdStoredPath
// compares the path with both.
TuneFile::TuneFile(
    FileKind kind, const QString& originalName, const QString& storedPath, qint64 size, const QString& sha256)
    : m_sha256(sha256), m_originalName(originalName), m_size(size), m_addedAt(QDateTime::currentDateTime())
{
    m_uuid = StoredUuid(UuidText::make());
    holdKind(rawText(kind));
    holdStoredPath(storedPath);
}

TuneFile::TuneFile(StoredRow)
{
}

const QString& TuneFile::kindRaw() const
{
    if (m_knownKind != noKnownKind)
        return knownKindText(m_knownKind);
    return m_uncommon ? m_uncommon->kindRaw : nullText();
}

void TuneFile::setKindRaw(const QString& value)
{
    if (value == kindRaw())
        return;
    holdKind(value);
    markChanged();
}

const QString& TuneFile::note() const
{
    return m_uncommon ? m_uncommon->note : nullText();
}

void TuneFile::setNote(const QString& value)
{
    if (value == note())
        return;
    holdNote(value);
    markChanged();
}

// Returned by value because the usual path is put together at each call.
QString TuneFile::storedPath() const
{
    if (m_pathInOwnFolder)
        return uuid() + u'/' + m_originalName.text();
    return m_uncommon ? m_uncommon->storedPath : QString();
}

DigestText TuneFile::uploadedDigest() const
{
    if (m_uploadedIsContent)
        return m_sha256;
    return m_uncommon ? m_uncommon->uploadedSha : DigestText();
}

void TuneFile::setUploadedSha(const QString& value)
{
    const DigestText digest(value);
    if (digest == uploadedDigest())
        return;
    holdUploadedSha(digest);
    markChanged();
}

void TuneFile::setSha256(const QString& value)
{
    const DigestText digest(value);
    if (digest == m_sha256)
        return;
    // Called while the former digest is still in place, so the context can see both the old and
    // the new one.
    if (ModelContext* context = modelContext())
        context->digestChanging(*this, digest);
    // The uploaded digest keeps the content's former digest.
    if (m_uploadedIsContent) {
        // Without this copy the flag would make the uploaded digest follow the new content. If
        // both were A and the content becomes B, the uploaded digest stays A.
        uncommon().uploadedSha = m_sha256;
        m_uploadedIsContent = false;
    }
    assign(m_sha256, digest);
}

TuneFile::Uncommon& TuneFile::uncommon()
{
    if (!m_uncommon)
        m_uncommon = std::make_unique<Uncommon>();
    return *m_uncommon;
}

// The index is kept in a quint8, so the table must stay small enough for it and clear of
// noKnownKind. An unknown text is kept word for word, so it is not lost when the record is written
// again.
void TuneFile::holdKind(const QString& raw)
{
    for (size_t i = 0; i < kindEntries.size(); ++i) {
        if (raw == QStringView(kindEntries[i].raw)) {
            m_knownKind = quint8(i);
            if (m_uncommon)
                m_uncommon->kindRaw = QString();
            return;
        }
    }
    m_knownKind = noKnownKind;
    if (m_uncommon || !raw.isNull())
        uncommon().kindRaw = raw;
}

void TuneFile::holdNote(const QString& note)
{
    // A null text allocates nothing, but an Uncommon that already exists is still written, or the
    // former note would remain.
    if (m_uncommon || !note.isNull())
        uncommon().note = note;
}

// Compares with m_sha256, so the content's digest has to be set before this is called.
void TuneFile::holdUploadedSha(const DigestText& digest)
{
    // A text compares equal to the digest only when it is the same text: an empty one may differ from the null one.
    m_uploadedIsContent = !digest.isEmpty() && digest == m_sha256;
    const DigestText held = m_uploadedIsContent ? DigestText() : digest;
    if (m_uncommon || !isNull(held))
        uncommon().uploadedSha = held;
}

void TuneFile::setOriginalName(const QString& value)
{
    if (m_originalName.equals(value))
        return;
    // Has to come before the new name is set: with the uuid ab12, renaming map.bin to b.bin leaves
    // the path at ab12/map.bin.
    spellOutStoredPath();
    m_originalName = ShortText(value);
    markChanged();
}

void TuneFile::setStoredPath(const QString& value)
{
    if (value == storedPath())
        return;
    holdStoredPath(value);
    markChanged();
}

void TuneFile::uuidChanging()
{
    spellOutStoredPath();
}

void TuneFile::holdStoredPath(const QString& path)
{
    const QString uuid = this->uuid();
    // With the uuid ab12 and the name map.bin, the path ab12/map.bin sets the flag, while
    // ab12/old.bin is held as a text. The size check comes first so that the index of the slash
    // and the slice after it stay within the path.
    m_pathInOwnFolder = path.size() > uuid.size() && path.startsWith(uuid) && path.at(uuid.size()) == u'/'
        && m_originalName.equals(QStringView(path).sliced(uuid.size() + 1));
    const QString held = m_pathInOwnFolder ? QString() : path;
    if (m_uncommon || !held.isNull())
        uncommon().storedPath = held;
}

// The path stays as it is while the uuid or the name it was made of changes.
void TuneFile::spellOutStoredPath()
{
    if (!m_pathInOwnFolder)
        return;
    // Read while the flag is still set, since storedPath builds the path from it.
    uncommon().storedPath = storedPath();
    m_pathInOwnFolder = false;
}

void TuneFile::visitFields(FieldVisitor& visitor)
{
    // The columns held in another form are visited as texts and held again once the row is read: the path after
    // the uuid and the name it may be made of, the uploaded digest after the content's.
    const bool takesValues = visitor.takesValues();
    // A visitor that takes no values, such as one that lists columns, gets empty locals, which
    // saves building the texts.
    QString kind = takesValues ? kindRaw() : QString();
    QString path = takesValues ? storedPath() : QString();
    QString note = takesValues ? this->note() : QString();
    DigestText uploaded = takesValues ? uploadedDigest() : DigestText();
    visitor.field("kindRaw", kind);
    visitor.field("originalName", m_originalName);
    visitor.field("storedPath", path);
    visitor.field("size", m_size);
    visitor.field("sha256", m_sha256);
    visitor.field("addedAt", m_addedAt);
    visitor.field("note", note);
    visitor.field("uuid", m_uuid);
    visitor.field("syncedHash", m_syncedHash);
    visitor.field("uploadedSha", uploaded);
    visitLink<JobFiles>(visitor, "job", *this);
    visitLink<VehicleFiles>(visitor, "vehicle", *this);
    // Waits until the whole visit is over: the path is visited before the uuid, so its form can
    // only be chosen now.
    if (takesValues) {
        holdKind(kind);
        holdNote(note);
        holdUploadedSha(uploaded);
        holdStoredPath(path);
    }
}

void TuneFile::forEachLinked(const std::function<void(Record&)>& action)
{
    if (const auto owner = job())
        action(*owner);
    if (const auto owner = vehicle())
        action(*owner);
}

void TuneFile::collectCascade(std::vector<std::shared_ptr<Record>>&)
{
}

void TuneFile::detachLinks()
{
    Links::set<JobFiles>(*this, nullptr);
    Links::set<VehicleFiles>(*this, nullptr);
}

std::shared_ptr<Job> TuneFile::job() const
{
    // The file does not keep its job alive; once the job is gone this gives null.
    return m_job.lock();
}

void TuneFile::setJob(const std::shared_ptr<Job>& job)
{
    Links::set<JobFiles>(*this, job);
}

std::shared_ptr<Vehicle> TuneFile::vehicle() const
{
    return m_vehicle.lock();
}

void TuneFile::setVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    Links::set<VehicleFiles>(*this, vehicle);
}

FileKind TuneFile::kind() const
{
    // A raw text held apart is none of the kinds' own texts.
    return m_knownKind != noKnownKind ? kindEntries[m_knownKind].value : FileKind::other;
}

// The file's own vehicle takes precedence; only without one does the job's vehicle count.
std::shared_ptr<Vehicle> TuneFile::ownerVehicle() const
{
    if (auto owner = vehicle())
        return owner;
    if (const auto owner = job())
        return owner->vehicle();
    return nullptr;
}

// A file linked to both a vehicle and a job gets the vehicle's files only. The owner's list is
// passed on as it is, without taking this file out.
QList<std::shared_ptr<TuneFile>> TuneFile::siblings() const
{
    if (const auto owner = vehicle())
        return owner->files();
    if (const auto owner = job())
        return owner->files();
    return {};
}

// Goes by kind(), so asking for other also gives the files whose raw kind is unknown. The result
// runs from the oldest to the newest, and files added at the same moment keep their order.
QList<std::shared_ptr<TuneFile>> TuneFile::ofKind(const QList<std::shared_ptr<TuneFile>>& files, FileKind kind)
{
    QList<std::shared_ptr<TuneFile>> result;
    for (const auto& file : files) {
        if (file->kind() == kind)
            result.append(file);
    }
    std::stable_sort(
        result.begin(), result.end(), [](const auto& a, const auto& b) { return a->addedAt() < b->addedAt(); });
    return result;
}
