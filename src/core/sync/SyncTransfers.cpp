#include "SyncTransfers.h"

#include "ContentReader.h"
#include "SyncTracking.h"

#include "model/Expense.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "platform/DeleteLater.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace SyncTransfers {

namespace {

// What the transfers need of a record that owns a content: tune files, then receipts, which close the pass.
struct FileContent {
    using Owner = TuneFile;
    static constexpr bool endsPass = false;
    static QString digest(const TuneFile& file) { return file.sha256(); }
    static qint64 size(const TuneFile& file) { return file.size(); }
    static QString name(const TuneFile& file) { return file.originalName(); }
    static bool hasContent(const TuneFile& file) { return !file.storedPath().isEmpty(); }
    static std::optional<QString> place(const QString& files, const TuneFile& file)
    {
        return file.storedPath().isEmpty() ? std::nullopt : SafePath::storedFile(files, file.storedPath());
    }
    // The same file added again to its owner is a record of its own, which takes this one's place.
    static bool replaced(const TuneFile& file)
    {
        const QString name = file.originalName();
        const auto later = [&file, &name](const std::shared_ptr<TuneFile>& other) {
            return other.get() != &file && !other->isDeleted() && other->originalName() == name
                && (other->addedAt() > file.addedAt()
                    || (other->addedAt() == file.addedAt() && other->rowId() > file.rowId()));
        };
        const QList<std::shared_ptr<TuneFile>> siblings = file.siblings();
        return std::any_of(siblings.begin(), siblings.end(), later);
    }
};

struct ReceiptContent {
    using Owner = Expense;
    static constexpr bool endsPass = true;
    static QString digest(const Expense& expense) { return expense.receiptSha256(); }
    static qint64 size(const Expense& expense) { return expense.receiptSize(); }
    static QString name(const Expense& expense) { return expense.receiptName(); }
    static bool hasContent(const Expense& expense) { return !expense.receiptSha256().isEmpty(); }
    static std::optional<QString> place(const QString& files, const Expense& expense)
    {
        if (expense.receiptSha256().isEmpty())
            return std::nullopt;
        return SafePath::receiptFile(files, expense.uuid(), expense.receiptName());
    }
    // A receipt is replaced within its expense, whose digest then changes.
    static bool replaced(const Expense&) { return false; }
};

enum class TransferOutcome { done, skip, stop };

// Uploads pass over a refusal of one content (a server error or 422); downloads only over a server error. Such a
// refusal that may pass by itself is tried again after a pause; an upload refused for good waits for new bytes.
TransferOutcome outcome(const APIError& error, bool upload)
{
    if (error.kind == APIError::Kind::server)
        return TransferOutcome::skip;
    if (upload && error.kind == APIError::Kind::validation)
        return TransferOutcome::skip;
    return TransferOutcome::stop;
}

// What a file on disk looked like when its bytes were found to differ from its record's.
SyncChangedContent changedContent(const QString& path, const QString& digest)
{
    const QFileInfo file(path);
    return {path, digest, file.exists() ? file.size() : -1, file.lastModified()};
}

// A content the server is said to hold (its record came from there, or this desk sent it) is awaited from it; one
// this desk has still to send is named by the upload instead.
template <class Owner> bool isAwaited(const Owner& owner, const QString& digest)
{
    return owner.uploadedSha() == digest;
}

void forgetChanged(SyncState& state, const QString& uuid)
{
    state.changedContents.remove(uuid);
}

template <class Content> SyncStep upload(SyncState& state, QString token)
{
    using Owner = typename Content::Owner;
    const SyncState::Alive alive = state.alive();
    QList<std::shared_ptr<Owner>> owners;
    if (state.toUpload.all)
        owners = state.context->fetch<Owner>();
    else
        SyncTracking::collectTracked(owners, state.toUpload.records);
    const QString folder = state.filesFolder();
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const std::shared_ptr<Owner> owner = owners.at(i);
        const QString digest = Content::digest(*owner);
        if (owner->isDeleted() || digest.isEmpty() || owner->uploadedSha() == digest || owner->syncedHash().isEmpty()
            || !Content::hasContent(*owner))
            continue;
        const QString uuid = owner->uuid();
        // A content that cannot go up is named at every run, until its bytes are back or its record goes or is
        // replaced; once the file was added again, the record it replaces is no longer waited for.
        const auto hold = [&](QStringList& names) {
            if (Content::replaced(*owner))
                return;
            names.append(Content::name(*owner));
            SyncTracking::keepForNextRun(state.toUpload.records, *owner);
        };
        const auto holdUnreadable = [&] { hold(state.unreadableFiles); };
        // A place that leads out of the library through a link holds nothing of it.
        const std::optional<QString> path = Content::place(folder, *owner);
        if (!path) {
            holdUnreadable();
            continue;
        }
        // A file whose bytes were found to differ from its record's is not read again until the file or the record
        // changes; it is named at every run meanwhile.
        if (state.changedContents.find(uuid) == changedContent(*path, digest)) {
            hold(state.changedFiles);
            continue;
        }
        forgetChanged(state, uuid);
        // A content the server refused for good is not sent again until its bytes change.
        const auto refused = state.refusedContents.constFind(uuid);
        if (refused != state.refusedContents.cend() && *refused == digest) {
            hold(state.refusedFiles);
            continue;
        }
        state.refusedContents.remove(uuid);
        const std::unique_ptr<ContentReader, DeleteLater> source(
            new ContentReader(*path, Content::size(*owner), digest));
        const auto refuseChanged = [&] {
            state.changedContents.insert(uuid, changedContent(*path, digest));
            hold(state.changedFiles);
        };
        if (!source->open(QIODevice::ReadOnly)) {
            if (source->changed())
                refuseChanged();
            else
                holdUnreadable();
            continue;
        }
        const APIClient::Headers headers{{QByteArrayLiteral("X-Content-SHA256"), digest.toLatin1()}};
        const APIResult<QByteArray> reply = co_await state.api.upload(
            QStringLiteral("/api/app/files/") + APIClient::pathSegment(uuid), QStringLiteral("PUT"), source.get(),
            QStringLiteral("application/octet-stream"), headers, token, state.transferSilence);
        if (!alive())
            co_return SyncFailure{};
        // The request stopped before its last byte: the server received no content.
        if (source->changed()) {
            refuseChanged();
            continue;
        }
        if (!reply) {
            if (outcome(reply.error(), true) == TransferOutcome::stop) {
                for (qsizetype rest = i; rest < owners.size(); ++rest)
                    SyncTracking::keepForNextRun(state.toUpload.records, *owners.at(rest));
                co_return SyncFailure{reply.error(), {}};
            }
            if (state.setback.note(reply.error())) {
                SyncTracking::keepForNextRun(state.toUpload.records, *owner);
            } else {
                state.refusedContents.insert(uuid, digest);
                hold(state.refusedFiles);
            }
            continue;
        }
        // A server that answered before the whole body went out did not receive the content the digest names.
        if (!source->complete()) {
            state.setback.note(APIError::network(APIError::Transport::cut));
            SyncTracking::keepForNextRun(state.toUpload.records, *owner);
            continue;
        }
        if (!owner->isDeleted())
            owner->setUploadedSha(digest);
        state.saveIgnoringFailure();
    }
    if (Content::endsPass)
        state.toUpload.all = false;
    co_return std::nullopt;
}

template <class Content> SyncStep download(SyncState& state, QString token)
{
    using Owner = typename Content::Owner;
    const SyncState::Alive alive = state.alive();
    QList<std::shared_ptr<Owner>> owners;
    if (state.toDownload.all)
        owners = state.context->fetch<Owner>();
    else
        SyncTracking::collectTracked(owners, state.toDownload.records);
    const QString folder = state.filesFolder();
    QDir().mkpath(folder);
    // A file that could not be fetched or kept waits for the next run; the others go on.
    const auto wait = [&state](const std::shared_ptr<Owner>& owner) {
        SyncTracking::keepForNextRun(state.toDownload.records, *owner);
        ++state.waitingFiles;
    };
    for (qsizetype i = 0; i < owners.size(); ++i) {
        const std::shared_ptr<Owner> owner = owners.at(i);
        if (owner->isDeleted())
            continue;
        const std::optional<QString> target = Content::place(folder, *owner);
        if (!target || QFileInfo::exists(*target) || QFileInfo(*target).isSymLink()
            || !SafePath::isStrictlyInside(folder, *target))
            continue;
        const QString digest = Content::digest(*owner);
        const qint64 announced = Content::size(*owner);
        // Written beside the target as it arrives, hashed on the way, and put in place only once checked.
        if (!QDir().mkpath(QFileInfo(*target).absolutePath())) {
            wait(owner);
            continue;
        }
        QSaveFile out(*target);
        if (!out.open(QIODevice::WriteOnly)) {
            wait(owner);
            continue;
        }
        Sha256 hash;
        qint64 written = 0;
        const auto sink = [&out, &hash, &written](QByteArrayView piece) {
            hash.add(piece);
            written += piece.size();
            return out.write(piece.data(), piece.size()) == piece.size();
        };
        const APIResult<APIClient::Received> reply
            = co_await state.api.download(QStringLiteral("/api/app/files/") + APIClient::pathSegment(owner->uuid()),
                token, state.transferSilence, announced, sink);
        if (!alive())
            co_return SyncFailure{};
        if (!reply) {
            out.cancelWriting();
            if (outcome(reply.error(), false) == TransferOutcome::stop) {
                for (qsizetype rest = i; rest < owners.size(); ++rest)
                    SyncTracking::keepForNextRun(state.toDownload.records, *owners.at(rest));
                co_return SyncFailure{reply.error(), {}};
            }
            state.setback.note(reply.error());
            wait(owner);
            continue;
        }
        // The record may have changed or gone while the bytes came: they are checked against it as it is now.
        const bool unchanged = Content::place(folder, *owner) == target && Content::digest(*owner) == digest
            && Content::size(*owner) == announced;
        if (owner->isDeleted()) {
            out.cancelWriting();
            continue;
        }
        // Not on the server yet (another machine has sent the record, not its content): asked for again next time.
        if (reply.value() == APIClient::Received::missing) {
            out.cancelWriting();
            SyncTracking::keepForNextRun(state.toDownload.records, *owner);
            if (isAwaited(*owner, digest))
                state.awaitedFiles.append(Content::name(*owner));
            continue;
        }
        if (reply.value() == APIClient::Received::refused || !unchanged || written != announced || hash.hex() != digest
            || !out.commit()) {
            out.cancelWriting();
            wait(owner);
            continue;
        }
        state.fileArrived(owner->uuid());
        if (!alive())
            co_return SyncFailure{};
    }
    if (Content::endsPass)
        state.toDownload.all = false;
    co_return std::nullopt;
}

} // namespace

SyncStep uploadFiles(SyncState& state, QString token)
{
    return upload<FileContent>(state, std::move(token));
}

SyncStep uploadReceipts(SyncState& state, QString token)
{
    return upload<ReceiptContent>(state, std::move(token));
}

SyncStep downloadFiles(SyncState& state, QString token)
{
    return download<FileContent>(state, std::move(token));
}

SyncStep downloadReceipts(SyncState& state, QString token)
{
    return download<ReceiptContent>(state, std::move(token));
}

} // namespace SyncTransfers
