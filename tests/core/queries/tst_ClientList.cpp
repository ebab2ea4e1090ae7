/*
 * Checks the client list built over a store: its order, its search, how it follows edits, and the
 * texts shown with it. The list tests insert clients into a store opened in a temporary folder,
 * build a RecordListModel with ClientList::makeModel and read its rows back as names or labels.
 * Tests that edit a record run the pending events before they read the rows again. Expected orders
 * are either written out or taken from a stable sort with ClientList::lessThan, while the text
 * tests use clients that were never put in a store.
 */
#include "TestStore.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/ClientList.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The client belongs to no store until a test inserts it, so the tests of texts and of accepted
// intakes can use it as it is.
std::shared_ptr<Client> person(const QString& first, const QString& last)
{
    auto made = std::make_shared<Client>();
    made->setFirstName(first);
    made->setLastName(last);
    return made;
}

std::shared_ptr<Vehicle> car(const QString& brand, const QString& model, const QString& plate)
{
    auto made = std::make_shared<Vehicle>();
    made->setBrand(brand);
    made->setModel(model);
    made->setPlate(plate);
    return made;
}

// A few clients in a store, and the client list over them.
struct Workshop {
    // The order of these members matters. The context needs the path of the folder, and
    // destruction runs in reverse: the list goes before the context it was made from, and the
    // folder is removed from disk last.
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    std::unique_ptr<RecordListModel> list;
    // Kept as a member so that a test can edit the vehicle after the constructor has given it to
    // Jean.
    std::shared_ptr<Vehicle> golf
        = car(QStringLiteral("Volkswagen"), QStringLiteral("Golf"), QStringLiteral("1-ABC-234"));

    Workshop()
    {
        // Clients go in as Zoé, Hélène, albert, Jean, Marc, Paul, which is not the order the list
        // must show, so a list left in store order fails peoplesOrder(). The client is returned so
        // that more can be set on it after the insertion.
        const auto add = [this](const QString& first, const QString& last) {
            auto client = person(first, last);
            context->insert(client);
            return client;
        };
        add(QStringLiteral("Zoé"), QStringLiteral("Dupont"));
        add(QStringLiteral("Hélène"), QStringLiteral("Dupont10"));
        const auto albert = add(QStringLiteral("albert"), QStringLiteral("Dupont"));
        // No other client has a city, so the search for "liege" can find albert alone.
        albert->setCity(QStringLiteral("Liège"));
        const auto jean = add(QStringLiteral("Jean"), QStringLiteral("Dupont2"));
        golf->setVin(QStringLiteral("WVWZZZ1KZAW000123"));
        golf->setEcu(QStringLiteral("EDC17C46"));
        jean->appendVehicle(golf);
        add(QStringLiteral("Marc"), QStringLiteral("élégant"));
        add(QStringLiteral("Paul"), QStringLiteral("Bernard"));
        // The list is made once the clients are complete, and the events still pending from the
        // insertions are then run, so each test starts from a list at rest.
        list = ClientList::makeModel(*context);
        settle();
    }

    // Static, so that tests without a Workshop can call it too. It runs the events that are
    // pending and returns without waiting for later ones.
    static void settle() { QCoreApplication::processEvents(); }

    // Reads through the row numbers of the model, so both the order and the current query show in
    // the result. Full names are unique among these clients, so a name is enough to tell who is in
    // a row.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->at<Client>(row)->fullName();
        return names;
    }
};

} // namespace

class tst_ClientList : public QObject {
    Q_OBJECT

private slots:
    void peoplesOrder()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        // Last names come first and first names settle ties: albert precedes Zoé among the Duponts
        // despite his small letter. Digits count as numbers, so Dupont2 precedes Dupont10, and
        // "élégant" follows the Duponts as a plain e would, not after z.
        QCOMPARE(workshop.rows(),
            (QStringList{QStringLiteral("Paul Bernard"), QStringLiteral("albert Dupont"), QStringLiteral("Zoé Dupont"),
                QStringLiteral("Jean Dupont2"), QStringLiteral("Hélène Dupont10"), QStringLiteral("Marc élégant")}));
    }

    // The list orders by keys made once per client; they must give the order of the people's comparison itself,
    // names that collate alike, that begin like another or hold numbers included.
    void keysOrderAsTheComparison()
    {
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        // The pairs sit close together on purpose: differences of case or accent only, a name that
        // begins another ("Dupon", "Dupont"), empty parts, numbers of different length ("A2",
        // "A10"), a ligature and an apostrophe.
        const QList<QPair<QString, QString>> names{{"Anne", "Dupont"}, {"anne", "dupont"}, {"Émile", "Dupont-Martin"},
            {"", "Dupont"}, {"Bob", ""}, {"", ""}, {"Luc", "Van Damme"}, {"Luc", "van damme"}, {"Zoé", "Dupont 9"},
            {"Yves", "Dupont 10"}, {"Éric", "Eric"}, {"Eric", "Éric"}, {"Ana", "Dupon"}, {"A2", "Dupont"},
            {"A10", "Dupont"}, {"Œdipe", "Roi"}, {"Oedipe", "Roi"}, {"Jean", "D'Hondt"}, {"Jean", "Dhondt"}};
        QList<std::shared_ptr<Client>> clients;
        for (const auto& [first, last] : names) {
            clients << person(first, last);
            context->insert(clients.last());
        }
        // The sort must be stable: clients that compare equal then stay in the order of insertion,
        // which is the order the list has to give them as well.
        std::stable_sort(
            clients.begin(), clients.end(), [](const auto& a, const auto& b) { return ClientList::lessThan(*a, *b); });
        // The bar keeps the two parts apart, so an empty first name and an empty last name cannot
        // produce the same text.
        QStringList expected;
        for (const auto& client : std::as_const(clients))
            expected << client->firstName() + u'|' + client->lastName();
        const auto model = ClientList::makeModel(*context);
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->at<Client>(row)->firstName() + u'|' + model->at<Client>(row)->lastName();
        QCOMPARE(shown, expected);
    }

    // In the expected column an empty list stands for every client in the usual order, and the
    // single word "nothing" stands for no row at all; search() translates both.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QString jean = QStringLiteral("Jean Dupont2");
        QTest::newRow("spaces and tabs only") << QStringLiteral(" \t ") << QStringList();
        QTest::newRow("without accent") << QStringLiteral("helene") << QStringList{QStringLiteral("Hélène Dupont10")};
        QTest::newRow("other case") << QStringLiteral("ELEGANT") << QStringList{QStringLiteral("Marc élégant")};
        QTest::newRow("first then last") << QStringLiteral("zoe dupont") << QStringList{QStringLiteral("Zoé Dupont")};
        // The words of a query are not looked up one by one: "zoe dupont" is found as a piece of
        // "Zoé Dupont", but the reverse order is a piece of no text.
        QTest::newRow("last then first") << QStringLiteral("dupont zoe") << QStringList{QStringLiteral("nothing")};
        QTest::newRow("trimmed") << QStringLiteral("\t liege ") << QStringList{QStringLiteral("albert Dupont")};
        QTest::newRow("plate") << QStringLiteral("1-abc") << QStringList{jean};
        // The fragment lies in the middle of the VIN and in the other case, so neither the start
        // of the text nor capitals may be required.
        QTest::newRow("VIN fragment") << QStringLiteral("kzaw000") << QStringList{jean};
        QTest::newRow("ECU") << QStringLiteral("edc17") << QStringList{jean};
        QTest::newRow("brand and model") << QStringLiteral("volkswagen golf") << QStringList{jean};
        QTest::newRow("nothing") << QStringLiteral("xyz") << QStringList{QStringLiteral("nothing")};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);

        Workshop workshop;
        QVERIFY(workshop.context);
        // Must be read before the query is set, as it serves as the expected result for a blank
        // query.
        const QStringList all = workshop.rows();
        workshop.list->setQuery(query);
        if (expected.isEmpty())
            expected = all;
        else if (expected == QStringList{QStringLiteral("nothing")})
            expected.clear();
        QCOMPARE(workshop.rows(), expected);
        // The list and the record's own test agree.
        for (const auto& client : workshop.context->fetch<Client>())
            QCOMPARE(expected.contains(client->fullName()), client->matches(query));
        // Holds even for "xyz", which leaves no row: hasRecords() speaks of the records behind the
        // list, not of those that pass the query.
        QVERIFY(workshop.list->hasRecords());
    }

    void foundByAnEditedPlate()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        // The query is set while no plate fits it, so the row can only appear through the later
        // edit. That edit is made on the vehicle, not on the client, and the list must still take
        // up its owner.
        workshop.list->setQuery(QStringLiteral("2-XYZ"));
        QCOMPARE(workshop.list->rowCount(), 0);
        workshop.golf->setPlate(QStringLiteral("2-xyz-789"));
        workshop.settle();
        QCOMPARE(workshop.rows(), QStringList{QStringLiteral("Jean Dupont2")});
    }

    void renamedClientMoves()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        // The first client fetched is Zoé, the first one inserted. "Aarts" sorts before "Bernard",
        // so she has to move from the third row to the top.
        workshop.context->fetch<Client>().first()->setLastName(QStringLiteral("Aarts"));
        workshop.settle();
        QCOMPARE(workshop.rows().first(), QStringLiteral("Zoé Aarts"));
    }

    // Groups of three clients, the first two of equal names; in one turn the first of each group is renamed away and
    // the third takes the name of the other two. Equal names keep store order, as a fresh list has them, however
    // many edits come together and whichever list of the kind places its rows first.
    void equalNamesKeepStoreOrderAfterEditsInOneTurn_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("query");

        QTest::newRow("ten groups, one list") << 10 << 1 << QString();
        QTest::newRow("ten groups, two lists sharing keys") << 10 << 2 << QString();
        // Every client here has the first name Anne, so the query keeps all rows and the expected
        // order is the same as without it.
        QTest::newRow("ten groups, searched") << 10 << 1 << QStringLiteral("anne");
        QTest::newRow("three groups, two lists") << 3 << 2 << QString();
        QTest::newRow("thirty groups, two lists") << 30 << 2 << QString();
    }
    void equalNamesKeepStoreOrderAfterEditsInOneTurn()
    {
        QFETCH(int, groups);
        QFETCH(int, lists);
        QFETCH(QString, query);

        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        QList<std::shared_ptr<Client>> clients;
        // Equal names cannot tell clients apart, so rows are compared by label. The raw pointers
        // stay valid as keys because the clients list owns the records, and the rows must hand
        // back those same objects to be found here.
        QHash<const Client*, QString> labels;
        for (int group = 0; group < groups; ++group) {
            const QString last = QStringLiteral("Nom %1").arg(group);
            for (const QString& name : {last, last, QStringLiteral("Autre %1").arg(group)}) {
                clients << person(QStringLiteral("Anne"), name);
                // The label is group and place within the group: the third client of group 4 makes
                // the size 15, and (15 - 1) % 3 is 2, which gives "4.2".
                labels.insert(clients.last().get(), QStringLiteral("%1.%2").arg(group).arg((clients.size() - 1) % 3));
                context->insert(clients.last());
            }
        }
        // Runs the events of the insertions before any list exists, so that the edits below are
        // what the lists have to follow.
        Workshop::settle();
        std::vector<std::unique_ptr<RecordListModel>> models;
        for (int i = 0; i < lists; ++i) {
            models.push_back(ClientList::makeModel(*context));
            models.back()->setQuery(query);
        }

        // No events run inside this loop, so the lists meet all the renames together in the one
        // settle() that follows.
        for (int group = 0; group < groups; ++group) {
            clients[group * 3]->setLastName(QStringLiteral("Zed %1").arg(group));
            clients[group * 3 + 2]->setLastName(QStringLiteral("Nom %1").arg(group));
        }
        Workshop::settle();

        // The clients are still in insertion order here, so the stable sort leaves equal names in
        // store order. Three groups give 0.1, 0.2, 1.1, 1.2, 2.1, 2.2 for the "Nom" clients, then
        // 0.0, 1.0, 2.0 for the "Zed" ones.
        std::stable_sort(
            clients.begin(), clients.end(), [](const auto& a, const auto& b) { return ClientList::lessThan(*a, *b); });
        QStringList expected;
        for (const auto& client : std::as_const(clients))
            expected << labels.value(client.get());
        const auto rows = [&labels](const RecordListModel& model) {
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << labels.value(model.at<Client>(row).get());
            return shown;
        };
        for (const auto& model : models)
            QCOMPARE(rows(*model), expected);
        // A list made after the edits must agree with those that lived through them.
        QCOMPARE(rows(*ClientList::makeModel(*context)), expected);
    }

    // Each row drops what the one before relied on, which shows the precedence: vehicle, then
    // phone, then e-mail, then an empty text. Without a plate the separator goes too, and without
    // a vehicle the count is empty instead of "0".
    void subtitle_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<bool>("withVehicle");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("count");

        const QString phone = QStringLiteral("0470 12 34 56");
        const QString email = QStringLiteral("a@b.be");
        QTest::newRow("vehicle with plate") << QStringLiteral("1-ABC-234") << true << phone << email
                                            << QStringLiteral("Audi A3 · 1-ABC-234") << QStringLiteral("1");
        QTest::newRow("vehicle without plate")
            << QString() << true << phone << email << QStringLiteral("Audi A3") << QStringLiteral("1");
        QTest::newRow("phone") << QString() << false << phone << email << phone << QString();
        QTest::newRow("e-mail") << QString() << false << QString() << email << email << QString();
        QTest::newRow("nothing") << QString() << false << QString() << QString() << QString() << QString();
    }

    void subtitle()
    {
        QFETCH(QString, plate);
        QFETCH(bool, withVehicle);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, subtitle);
        QFETCH(QString, count);

        const auto client = person(QStringLiteral("Ann"), QStringLiteral("Maes"));
        client->setPhone(phone);
        client->setEmail(email);
        if (withVehicle)
            client->appendVehicle(car(QStringLiteral("Audi"), QStringLiteral("A3"), plate));
        QCOMPARE(ClientList::subtitle(*client), subtitle);
        QCOMPARE(ClientList::vehicleCount(*client), count);
    }

    void texts()
    {
        QCOMPARE(ClientList::emptyText(true), QStringLiteral("Aucun résultat"));
        QCOMPARE(ClientList::emptyText(false), QStringLiteral("Aucun client pour l'instant"));
        // Zero and negative counts give no notice at all; from one on, the word "fiche" follows
        // the number.
        QCOMPARE(ClientList::intakeNotice(0), QString());
        QCOMPARE(ClientList::intakeNotice(-3), QString());
        QCOMPARE(ClientList::intakeNotice(1), QStringLiteral("1 fiche client à valider"));
        QCOMPARE(ClientList::intakeNotice(2), QStringLiteral("2 fiches client à valider"));
    }

    void deletionRefusedWithANumberedDocument()
    {
        const auto client = person(QStringLiteral("Ann"), QStringLiteral("Maes"));
        // A document without a number does not stand in the way of deletion. Giving this same
        // document its number is the only change between the two halves of the test, so the
        // refusal comes from the number.
        const auto draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
        client->appendDocument(draft);
        QCOMPARE(ClientList::deletionTitle(*client), QStringLiteral("Supprimer Ann Maes ?"));
        QCOMPARE(ClientList::deletionButton(*client), QStringLiteral("Supprimer définitivement"));
        QVERIFY(ClientList::deletionMessage(*client).startsWith(QStringLiteral("La fiche, ses véhicules")));

        draft->setNumber(QStringLiteral("F-2026-0001"));
        QCOMPARE(ClientList::deletionButton(*client), QStringLiteral("OK"));
        QVERIFY(ClientList::deletionMessage(*client).contains(QStringLiteral("(10 ans)")));
    }

    void acceptedIntake()
    {
        const auto first = person(QStringLiteral("Ann"), QStringLiteral("Maes"));
        const auto second = person(QStringLiteral("Bob"), QStringLiteral("Maes"));
        const QList<std::shared_ptr<Client>> clients{first, second};
        QCOMPARE(ClientList::acceptedIntake(clients, second->uuid()), second);
        // The uuid has to match exactly: one trailing space is enough to find nobody, and the
        // answer is then null.
        QCOMPARE(ClientList::acceptedIntake(clients, second->uuid() + u' '), nullptr);
        QCOMPARE(ClientList::acceptedIntake(clients, QStringLiteral("absent")), nullptr);
    }
};

// The main made here creates a QCoreApplication, which settle() needs, but no GUI. The moc output
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ClientList)
#include "tst_ClientList.moc"
