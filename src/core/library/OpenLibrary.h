#pragma once

#include "model/LibraryID.h"
#include "store/StoreError.h"

#include <QObject>
#include <QString>

#include <memory>

class ModelContext;

// A library opened on its folder: whose it is (an account's or the local mode's, as whoever opened it said), its
// records (the ModelContext it owns, with what the synchronisation keeps in its store), its "Files" folder, and the
// notice of its saves. Its stored files, receipts and backup go through FileStore's functions on that folder, the
// ones the screens call. Code that works on a library is handed this object, so that two libraries may be open in one
// process, each finding its own files. Everything runs on the thread that opened it.
class OpenLibrary final : public QObject {
    Q_OBJECT

public:
    // Opens the store of the folder, making it when the folder holds none (see ModelContext::open).
    static Result<std::unique_ptr<OpenLibrary>, StoreError> open(const QString& folder, const LibraryID& identity);
    // A library on a store opened already, in the store's folder and with the store's identity.
    explicit OpenLibrary(std::unique_ptr<ModelContext> context, QObject* parent = nullptr);
    ~OpenLibrary() override;

    ModelContext& context() const { return *m_context; }
    const QString& folder() const { return m_folder; }
    // None for a store opened as neither an account's library nor the local one.
    const std::optional<LibraryID>& identity() const;
    // The "Files" folder, created on every read.
    QString filesFolder() const;

signals:
    // A save of this library's store wrote its changes.
    void saved();

private:
    std::unique_ptr<ModelContext> m_context;
    QString m_folder;
};
