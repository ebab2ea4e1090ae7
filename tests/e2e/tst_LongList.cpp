#include "Drive.h"
#include "HeldWorkers.h"
#include "Keys.h"
#include "Workshop.h"

#include "account/AuthStore.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "queries/ClientList.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordKeySlots.h"
#include "queries/RecordListModel.h"
#include "shell/AccountScope.h"
#include "shell/SearchSheet.h"

#include <QLineEdit>

// A workshop with many more clients than a screen holds, through the program as main assembles it. Opened again, the
// library's keys made ahead are taken in before anything is searched; the list, searched and cleared while its rows are
// put in order between the events, shows every client in the order of their names. Opened while the workers that make
// the keys and fold the search's texts get no time at all, as on a computer busy with other programs, the search over
// every record still finds the client, the window's thread folding what no worker began.
class LongList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void searchedAndCleared();
    void searchedWhileTheWorkersGetNoTime();

private:
    ModelContext* context() const;

    Computer m_computer;
};

namespace {

constexpr int clientCount = 3000;

// Every client's last name shares its first bytes with the others': the names are told apart by their keys throughout.
QString lastNameOf(int number)
{
    return QStringLiteral("Client %1").arg(number, 4, 10, QLatin1Char('0'));
}

// The last names of the list's first rows (all of them by default), each row read as a view reads it.
QStringList rows(RecordListModel& model, int count = clientCount)
{
    QStringList names;
    for (int row = 0; row < std::min(count, model.rowCount()); ++row)
        names << model.at<Client>(row)->lastName();
    return names;
}

// The last names of the numbers, in order.
QStringList lastNames(int from, int to)
{
    QStringList names;
    for (int number = from; number < to; ++number)
        names << lastNameOf(number);
    return names;
}

} // namespace

ModelContext* LongList::context() const
{
    auto* scope = m_computer.window()->findChild<AccountScope*>();
    return scope ? scope->context() : nullptr;
}

void LongList::initTestCase()
{
    m_computer.start();
    QVERIFY(Drive::click(QStringLiteral("Utiliser en mode local, sans compte")));
    QTRY_COMPARE_WITH_TIMEOUT(m_computer.auth().phase(), AuthStore::Phase::local, Drive::patience);
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
    ModelContext* library = context();
    QVERIFY(library);
    // Stored in another order than the names'.
    for (int i = 0; i < clientCount; ++i) {
        auto client = std::make_shared<Client>();
        client->setLastName(lastNameOf((i * 37) % clientCount));
        client->setFirstName(QStringLiteral("Anne"));
        library->insert(client);
    }
    QVERIFY(library->save());
    m_computer.quit();
    m_computer.start();
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
}

void LongList::searchedAndCleared()
{
    ModelContext* library = context();
    QVERIFY(library);
    QCOMPARE(int(library->records(RecordType::client).size()), clientCount);
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    RecordListView* list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (list = m_computer.window()->findChild<RecordListView*>(QStringLiteral("clientList"))) && list->isVisible(),
        Drive::patience);
    auto* model = qobject_cast<RecordListModel*>(list->model());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), clientCount);

    // Every client's search keys are taken in, no key being typed yet.
    const RecordListModel::Setup setup = ClientList::setup();
    RecordKeyCache& keys = RecordKeyCache::of(*library, setup.sharedKeys, setup.type, setup.readers);
    const auto allTaken = [&] {
        const KeyLease lease = keys.lease();
        const auto clients = library->records(RecordType::client);
        return std::all_of(clients.cbegin(), clients.cend(),
            [&](const auto& client) { return bool(keys.recordSlots().searchKeys(*client, lease)); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allTaken(), Drive::patience);

    auto* search = m_computer.window()->findChild<SearchField*>(QStringLiteral("clientSearch"));
    QVERIFY(search && search->isVisible());
    QVERIFY(Drive::type(search->lineEdit(), QStringLiteral("client 1")));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1000, Drive::patience);
    // The first rows are read as the screen shows them, then the search is cleared while the others are put in order.
    QCOMPARE(rows(*model, 20), lastNames(1000, 1020));
    search->lineEdit()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), clientCount, Drive::patience);
    QCOMPARE(rows(*model), lastNames(0, clientCount));
}

void LongList::searchedWhileTheWorkersGetNoTime()
{
    m_computer.quit();
    const HeldWorkers held;
    m_computer.start();
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));

    Keys::press(Qt::Key_K, Qt::ControlModifier);
    SearchSheet* sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (sheet = m_computer.window()->findChild<SearchSheet*>()) && sheet->isVisible(), Drive::patience);
    QVERIFY(Drive::type(sheet->field(), QStringLiteral("client 2999")));
    QTRY_VERIFY_WITH_TIMEOUT(sheet->complete(), Drive::patience);
    QCOMPARE(sheet->hits().size(), 1);
    QCOMPARE(sheet->hits().first().title, QStringLiteral("Anne Client 2999"));
    Keys::press(Qt::Key_Escape);
    QTRY_VERIFY(!sheet->isVisible());
}

MERVALON_E2E_MAIN(LongList, LongList)

#include "tst_LongList.moc"
