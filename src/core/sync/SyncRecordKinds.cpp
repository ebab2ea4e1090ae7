/*
 * Removes the stored contents that records name, makes a storable name from a pulled file's
 * original one, and ranks type names. The Kind entries call the removals from removeContents and
 * update. A stored path is a folder, a slash and a name, and removal takes the whole folder.
 */
#include "SyncRecordKinds.h"

#include "platform/SafeName.h"
#include "platform/SafePath.h"

#include <QHash>

namespace SyncRecordKinds {

namespace {

// A stored name longer than this many characters is cut, keeping its extension; then to what a file system takes.
constexpr qsizetype maxStoredName = 120;

} // namespace

void removeStoredFile(const TuneFile& file, const QString& files)
{
    const qsizetype slash = file.storedPath().indexOf(u'/');
    if (slash < 0)
        return;
    if (const auto stored = SafePath::fileFolder(files, file.storedPath().left(slash)))
        SafePath::remove(files, *stored);
}

void removeReceipt(Expense& expense, const QString& files)
{
    if (expense.receiptName().isEmpty() && expense.receiptSha256().isEmpty())
        return;
    if (const auto stored = SafePath::receiptFolder(files, expense.uuid()))
        SafePath::remove(files, *stored);
    // Emptied even when no folder was resolved, so the record stops naming a receipt either way.
    expense.setReceiptName(QString());
    expense.setReceiptSha256(QString());
    expense.setUploadedSha(QString());
    expense.setReceiptSize(0);
}

QString storedName(const QString& originalName)
{
    QString name;
    name.reserve(originalName.size());
    for (const QChar c : originalName) {
        const bool unsafe = c == u'/' || c == u':' || c == u'\\' || c.category() == QChar::Other_Control;
        name += unsafe ? QChar(u'_') : c;
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("fichier.bin");
    if (name.size() > maxStoredName) {
        // A 130-character name ending in ".bin" keeps those 4 and the first 116 of its stem. A
        // leading dot, or a suffix over 16 characters with its dot, counts as no extension.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        QString stem = name.left(maxStoredName - extension.size());
        // The cut may split a surrogate pair. The stem has at least 104 characters here, so back()
        // is valid.
        if (stem.back().isHighSurrogate())
            stem.chop(1);
        name = stem + extension;
    }
    return SafeName::fit(name);
}

bool Kind<Expense>::accepts(const Payload& payload)
{
    return payload.receiptSha256.isEmpty() || SafePath::isSafeComponent(payload.receiptName);
}

int rank(const QString& type)
{
    static const QHash<QString, int> ranks = [] {
        QHash<QString, int> table;
        // The size before each insertion is the rank: client gets 0, expense 6, and an unknown
        // name 7.
        forEach([&table]<class T>(std::type_identity<T>) { table.insert(Kind<T>::type, int(table.size())); });
        return table;
    }();
    return ranks.value(type, int(ranks.size()));
}

} // namespace SyncRecordKinds
