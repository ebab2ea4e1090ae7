/*
 * Checks the client list behind a document's client picker: a placeholder row followed by the
 * clients in sorted order. Each test fills a temporary store, lets the event loop run, then reads
 * the choices as a view would, through rows, display texts and indexes. The first covers order and
 * lookups in both directions, the second how rows and a persistent index follow clients that are
 * added, renamed and removed.
 */
#include "TestStore.h"
#include "billing/DocumentClientChoices.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "queries/ClientList.h"

#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The folder is declared before the context because its path opens the store, and members are
// destroyed in reverse order, so the context goes before its directory is deleted.
struct Clients {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());

    std::shared_ptr<Client> add(const QString& first, const QString& last, const QString& company = {})
    {
        auto client = std::make_shared<Client>();
        client->setFirstName(first);
        client->setLastName(last);
        client->setCompany(company);
        context->insert(client);
        return client;
    }

    // Called after changing clients and before reading the model, so that updates waiting in the
    // event loop are delivered first.
    static void settle() { QCoreApplication::processEvents(); }
};

QStringList texts(const QAbstractItemModel& model)
{
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.index(row, 0).data().toString());
    return shown;
}

} // namespace

class tst_DocumentClientChoices : public QObject {
    Q_OBJECT

private slots:
    void offersEveryClientInPeoplesOrder()
    {
        Clients c;
        QVERIFY(c.context);
        const auto zoe = c.add(QStringLiteral("Zoé"), QStringLiteral("Zoller"));
        const auto anne = c.add(QStringLiteral("Anne"), QStringLiteral("abels"), QStringLiteral("Garage Abels"));
        c.add(QStringLiteral("Marc"), QStringLiteral("Dupont10"));
        c.add(QStringLiteral("Paul"), QStringLiteral("Dupont2"));
        Clients::settle();

        // Sorting goes by last name although the label starts with the first name. It ignores case
        // ("abels" comes first) and reads digits as numbers (Dupont2 before Dupont10).
        DocumentClientChoices choices(*c.context);
        QCOMPARE(texts(choices),
            QStringList({"Choisir…", "Anne abels — Garage Abels", "Paul Dupont2", "Marc Dupont10", "Zoé Zoller"}));
        // Row 0 is the placeholder and has no client, and row 5 is past the end; both give null.
        // In return rowOf(nullptr) gives 0, so "no client" selects the placeholder.
        QCOMPARE(choices.clientAt(0), nullptr);
        QCOMPARE(choices.clientAt(1), anne);
        QCOMPARE(choices.clientAt(5), nullptr);
        QCOMPARE(choices.rowOf(zoe.get()), 4);
        QCOMPARE(choices.rowOf(nullptr), 0);
        // What a picker's keyboard search asks of its model.
        const QModelIndexList found
            = choices.match(choices.index(0), Qt::DisplayRole, QStringLiteral("zoé"), 1, Qt::MatchStartsWith);
        // MatchStartsWith ignores case unless told otherwise, so "zoé" finds "Zoé Zoller".
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().row(), 4);

        // Every picker reads the one list the context keeps.
        DocumentClientChoices other(*c.context);
        QCOMPARE(&ClientList::sharedModel(*c.context), &ClientList::sharedModel(*c.context));
        QCOMPARE(texts(other), texts(choices));
    }

    // The entry a picker shows stays on its client as clients come, go and are renamed, one at a time or many at once.
    void followsTheStore()
    {
        Clients c;
        QVERIFY(c.context);
        const auto anne = c.add(QStringLiteral("Anne"), QStringLiteral("Abels"));
        const auto bob = c.add(QStringLiteral("Bob"), QStringLiteral("Borms"));
        QList<std::shared_ptr<Client>> many;
        for (int i = 0; i < 40; ++i)
            many.append(c.add(QStringLiteral("Client"), QStringLiteral("M%1").arg(i, 2, 10, QChar(u'0'))));
        Clients::settle();
        DocumentClientChoices choices(*c.context);
        // One placeholder, two named clients and forty numbered ones.
        QCOMPARE(choices.rowCount(), 43);
        // A model reset would invalidate this index, so the model has to announce insertions and
        // moves in a way that keeps persistent indexes alive.
        const QPersistentModelIndex shown = choices.index(choices.rowOf(bob.get()));
        QCOMPARE(shown.row(), 2);

        const auto aaron = c.add(QStringLiteral("Aaron"), QStringLiteral("Aalst"));
        Clients::settle();
        QCOMPARE(choices.rowCount(), 44);
        QCOMPARE(choices.index(1).data().toString(), QStringLiteral("Aaron Aalst"));
        QCOMPARE(choices.clientAt(shown.row()), bob);

        bob->setLastName(QStringLiteral("Zeeman"));
        Clients::settle();
        QCOMPARE(shown.row(), 43);
        QCOMPARE(choices.index(43).data().toString(), QStringLiteral("Bob Zeeman"));

        for (const auto& client : many)
            client->setLastName(QStringLiteral("Z") + client->lastName());
        anne->setLastName(QStringLiteral("Zz"));
        Clients::settle();
        // With 41 renames delivered together, Aalst stays first, Zeeman is now second, ZM00 to
        // ZM39 follow and Zz closes the list at row 43.
        QCOMPARE(choices.clientAt(shown.row()), bob);
        QCOMPARE(choices.rowOf(anne.get()), 43);
        QCOMPARE(choices.index(1).data().toString(), QStringLiteral("Aaron Aalst"));

        c.context->remove(bob);
        Clients::settle();
        QVERIFY(!shown.isValid());
        QCOMPARE(choices.rowCount(), 43);
        // The test still holds the removed client, so its pointer is valid, but the list no longer
        // has it and answers with the placeholder row.
        QCOMPARE(choices.rowOf(bob.get()), 0);
        QCOMPARE(choices.clientAt(1), aaron);
    }
};

QTEST_GUILESS_MAIN(tst_DocumentClientChoices)
#include "tst_DocumentClientChoices.moc"
