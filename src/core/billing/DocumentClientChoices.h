#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>

class Client;
class ModelContext;
class Record;
class RecordListModel;

// The entries of a draft's client picker: "Choisir…", then every client of the context in people's order, kept
// live. The clients are the context's shared client list, so that opening an editor copies none of them; an entry's
// text is made when it is asked for.
class DocumentClientChoices final : public QAbstractListModel {
    Q_OBJECT

public:
    // The context must outlive the model.
    explicit DocumentClientChoices(ModelContext& context, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The client of the entry; none for "Choisir…" and for a row out of range.
    std::shared_ptr<Client> clientAt(int row) const;
    // The entry of the client; 0 ("Choisir…") for none and for a client that is not listed.
    int rowOf(const Client* client) const;

private:
    void forward();

    const RecordListModel& m_clients;
    // The records of the entries that persistent indexes point at, while the clients are put in another order.
    QModelIndexList m_reordered;
    QList<const Record*> m_reorderedRecords;
};
