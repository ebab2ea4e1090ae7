/*
 * Presents the context's shared client list with one fixed entry in front, without holding a copy
 * of it. Rows are therefore shifted by one in both directions: entry 1 is client 0. Counts and
 * texts are read from the shared list on demand, while forward repeats its change signals with
 * shifted rows so that views stay in step.
 */
#include "DocumentClientChoices.h"

#include "billing/DocumentParties.h"
#include "model/Client.h"
#include "queries/ClientList.h"
#include "queries/RecordListModel.h"

DocumentClientChoices::DocumentClientChoices(ModelContext& context, QObject* parent)
    : QAbstractListModel(parent), m_clients(ClientList::sharedModel(context))
{
    forward();
}

// The clients' rows come one row down, under "Choisir…".
void DocumentClientChoices::forward()
{
    const RecordListModel* clients = &m_clients;
    // Each begin call must run before the shared list changes and its end call after, because
    // rowCount reads that list directly. With this model as the receiver, Qt drops the connections
    // when it is destroyed, even if the shared list lives on.
    connect(clients, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first + 1, last + 1); });
    connect(clients, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(clients, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first + 1, last + 1); });
    connect(clients, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(clients, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
            // The destination is the row before which the block lands, so it shifts like the
            // others: client 0 moved before client 3 becomes entry 1 moved before entry 4.
            beginMoveRows({}, first + 1, last + 1, {}, destination + 1);
        });
    connect(clients, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(clients, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            emit dataChanged(index(topLeft.row() + 1), index(bottomRight.row() + 1));
        });
    connect(clients, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(clients, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(clients, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        // Emitted before the persistent indexes are collected, since listeners may create some in
        // response and those must be remapped too.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        m_reordered = persistentIndexList();
        m_reorderedRecords.clear();
        // A row number means nothing after the sort, so each index is remembered by its record.
        // "Choisir…" has none and is stored as null.
        for (const QModelIndex& entry : std::as_const(m_reordered))
            m_reorderedRecords.append(clientAt(entry.row()).get());
    });
    connect(clients, &QAbstractItemModel::layoutChanged, this, [this] {
        QModelIndexList moved;
        moved.reserve(m_reordered.size());
        for (qsizetype i = 0; i < m_reordered.size(); ++i) {
            const Record* record = m_reorderedRecords.at(i);
            const int row = record ? m_clients.rowOf(record) : -1;
            // An entry without a record keeps its index, a record no longer listed gets an invalid
            // one, and the rest follow their record: entry 3 whose client is now first moves to
            // entry 1. One result is appended per index because both lists must match in length.
            moved.append(!record ? m_reordered.at(i) : row < 0 ? QModelIndex() : index(row + 1));
        }
        changePersistentIndexList(m_reordered, moved);
        m_reordered.clear();
        m_reorderedRecords.clear();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
}

int DocumentClientChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_clients.rowCount() + 1;
}

QVariant DocumentClientChoices::data(const QModelIndex& index, int role) const
{
    // The edit role gives the same text as the display role; other roles get nothing.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.row() == 0)
        return DocumentParties::chooseClient;
    const auto client = clientAt(index.row());
    return client ? DocumentParties::clientEntry(*client) : QString();
}

std::shared_ptr<Client> DocumentClientChoices::clientAt(int row) const
{
    return row >= 1 ? m_clients.at<Client>(row - 1) : nullptr;
}

int DocumentClientChoices::rowOf(const Client* client) const
{
    const int row = client ? m_clients.rowOf(client) : -1;
    return row < 0 ? 0 : row + 1;
}
