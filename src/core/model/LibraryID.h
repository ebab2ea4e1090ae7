#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Whose a library is: the local mode's, or that of one account. A fact the library is opened with, never read from
// its folder.
class LibraryID {
public:
    static LibraryID local() { return LibraryID(std::nullopt); }
    static LibraryID account(qint64 number) { return LibraryID(number); }

    bool isLocal() const { return !m_account.has_value(); }
    std::optional<qint64> accountNumber() const { return m_account; }

    // "Local", or "Comptes/" and the account number: the library's folder under an application folder.
    QString folderName() const
    {
        return m_account ? QStringLiteral("Comptes/") + QString::number(*m_account) : QStringLiteral("Local");
    }

    friend bool operator==(const LibraryID&, const LibraryID&) = default;

private:
    explicit LibraryID(std::optional<qint64> account) : m_account(account) { }
    std::optional<qint64> m_account;
};
