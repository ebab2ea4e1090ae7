#include "TestStore.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "model/Client.h"
#include "queries/RecordListModel.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class TestRecordListView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The rows are painted by the screen's function from their records; the selection stays on its record while
    // another record arrives above it, and empties, with one signal, when its record is deleted.
    void rowsAndSelection()
    {
        QTemporaryDir folder;
        auto context = TestStore::open(folder.path());
        QList<std::shared_ptr<Client>> clients;
        for (const QString& name : {QStringLiteral("Dubois"), QStringLiteral("Maes"), QStringLiteral("Peeters")}) {
            auto client = std::make_shared<Client>();
            client->setLastName(name);
            context->insert(client);
            clients << client;
        }
        RecordListModel model(*context, RecordListModel::setup<Client>(&Client::fullName));
        model.setLessThan<Client>([](const Client& a, const Client& b) { return a.lastName() < b.lastName(); });
        QStringList painted;
        RecordListView view(&model, 40, [&painted](QPainter&, const QRect& rect, const Record& record, bool selected) {
            painted << static_cast<const Client&>(record).lastName() + (selected ? QStringLiteral("*") : QString())
                    + QStringLiteral("@") + QString::number(rect.top() / 40);
        });
        view.resize(300, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        view.selectRecord(clients.at(1).get());
        QCOMPARE(view.selectedRecord(), clients.at(1));
        painted.clear();
        view.viewport()->repaint();
        QCOMPARE(painted, QStringList({"Dubois@0", "Maes*@1", "Peeters@2"}));
        // The view lays the tint under the selected row itself; the rows' painter here draws nothing.
        const QImage shown = view.viewport()->grab().toImage();
        QVERIFY(shown.pixelColor(150, 60) != shown.pixelColor(150, 20));
        QCOMPARE(shown.pixelColor(150, 100), shown.pixelColor(150, 20));

        QList<std::shared_ptr<Record>> reported;
        connect(&view, &RecordListView::selectedRecordChanged, &view,
            [&reported, &view] { reported << view.selectedRecord(); });
        auto first = std::make_shared<Client>();
        first->setLastName(QStringLiteral("Claes"));
        context->insert(first);
        QCoreApplication::processEvents();
        QCOMPARE(view.selectedRecord(), clients.at(1));
        QCOMPARE(view.currentIndex().row(), 2);
        painted.clear();
        view.viewport()->repaint();
        QCOMPARE(painted, QStringList({"Claes@0", "Dubois@1", "Maes*@2", "Peeters@3"}));
        QVERIFY(reported.isEmpty());

        // The neighbour the view would move to is never reported on the way.
        context->remove(clients.at(1));
        QCoreApplication::processEvents();
        QVERIFY(!view.selectedRecord());
        QCOMPARE(reported, QList<std::shared_ptr<Record>>{nullptr});

        view.selectRecord(clients.at(1).get());
        QVERIFY(!view.selectedRecord());
    }
};

QTEST_MAIN(TestRecordListView)
#include "tst_RecordListView.moc"
