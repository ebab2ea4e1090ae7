#include "TestStore.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/PageStack.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A client page, its vehicle's page and the vehicle's job page, over a store that holds a second client.
struct Stacked {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::shared_ptr<Client> other = std::make_shared<Client>();
    std::shared_ptr<Vehicle> vehicle = std::make_shared<Vehicle>();
    std::shared_ptr<Job> job = std::make_shared<Job>();
    PageStack stack{context.get()};
    QList<QPointer<QWidget>> pages;

    Stacked()
    {
        context->insert(client);
        context->insert(other);
        client->appendVehicle(vehicle);
        vehicle->appendJob(job);
        push(QStringLiteral("Dupont"), client);
        push(QStringLiteral("Golf"), vehicle);
        push(QStringLiteral("Stage 1"), job, {new QPushButton(QStringLiteral("Supprimer"))});
    }

    void push(const QString& title, std::shared_ptr<Record> record, QList<QWidget*> actions = {})
    {
        auto* page = new QLabel(title);
        pages.append(page);
        stack.push({page, title, std::move(record), actions});
    }

    PageStack::Page pageOf(const QString& title, std::shared_ptr<Record> record)
    {
        auto* page = new QLabel(title);
        pages.append(page);
        return {page, title, std::move(record), {}};
    }

    QString shown() const { return static_cast<QLabel*>(stack.currentPage())->text(); }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

class TestPageStack : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Back goes down one page at a time, named after the page it returns to, and the pages left are freed; the
    // first page has no back control. The bar shows the actions of the shown page only.
    void pushAndBack()
    {
        Stacked s;
        s.stack.show();
        QCOMPARE(s.stack.depth(), 3);
        QCOMPARE(s.stack.title(), QStringLiteral("Stage 1"));
        QVERIFY(s.stack.backButton()->isVisible());
        QCOMPARE(s.stack.backButton()->text(), QStringLiteral("Golf"));
        QPointer<QPushButton> action;
        for (QPushButton* button : s.stack.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Supprimer"))
                action = button;
        }
        QVERIFY(action && action->isVisible());

        QTest::mouseClick(s.stack.backButton(), Qt::LeftButton);
        Stacked::settle();
        QCOMPARE(s.stack.depth(), 2);
        QCOMPARE(s.shown(), QStringLiteral("Golf"));
        QCOMPARE(s.stack.currentRecord(), s.vehicle);
        QCOMPARE(s.stack.backButton()->text(), QStringLiteral("Dupont"));
        QVERIFY(!s.pages.at(2));
        QVERIFY(!action);

        s.stack.back();
        s.stack.back();
        Stacked::settle();
        QCOMPARE(s.stack.depth(), 1);
        QCOMPARE(s.shown(), QStringLiteral("Dupont"));
        QVERIFY(!s.stack.backButton()->isVisible());
    }

    // A deleted record takes its page and every page above it, its cascade included; another record's deletion
    // leaves the stack alone.
    // Tab goes from the back control to the page's actions, then into the page: actions handed over after the page was
    // made still come before what it holds.
    void actionsComeBeforeThePageInTabOrder()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* stack = new PageStack(nullptr, &window);
        layout->addWidget(stack);
        auto* list = new QLineEdit;
        list->setObjectName(QStringLiteral("list"));
        stack->push({list, QStringLiteral("Interventions")});
        auto* page = new QWidget(stack->pageParent());
        auto* notes = new QPlainTextEdit(page);
        notes->setObjectName(QStringLiteral("notes"));
        (new QVBoxLayout(page))->addWidget(notes);
        auto* bill = new QPushButton(QStringLiteral("Facturer"));
        bill->setObjectName(QStringLiteral("bill"));
        auto* remove = new QPushButton(QStringLiteral("Supprimer"));
        remove->setObjectName(QStringLiteral("remove"));
        stack->push({page, QStringLiteral("Stage 1"), nullptr, {bill, remove}});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        stack->backButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(stack->backButton()->hasFocus());
        QStringList reached;
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(reached, (QStringList{QStringLiteral("bill"), QStringLiteral("remove"), QStringLiteral("notes")}));
    }

    void aDeletedRecordsPageLeaves_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the job") << "job" << 2 << "Golf";
        QTest::newRow("the vehicle, with its job") << "vehicle" << 1 << "Dupont";
        QTest::newRow("the client, with all below") << "client" << 0 << "";
        QTest::newRow("another client") << "other" << 3 << "Stage 1";
    }
    void aDeletedRecordsPageLeaves()
    {
        QFETCH(QString, deleted);
        QFETCH(int, depth);
        QFETCH(QString, shown);
        Stacked s;
        const QHash<QString, std::shared_ptr<Record>> records{
            {"job", s.job}, {"vehicle", s.vehicle}, {"client", s.client}, {"other", s.other}};
        s.context->remove(records.value(deleted));
        QCOMPARE(s.stack.depth(), depth);
        QCOMPARE(s.stack.currentPage() ? s.shown() : QString(), shown);
        Stacked::settle();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bool(s.pages.at(i)), i < depth);
    }

    // A navigation request lands on the stack while another page is shown: the record's own page when the stack
    // holds it, otherwise the record's page alone.
    void aNavigationRequestWhileAnotherPageIsShown_data()
    {
        QTest::addColumn<bool>("sameClient");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a client further down") << true << 1 << "Dupont";
        QTest::newRow("another client") << false << 1 << "Maes";
    }
    void aNavigationRequestWhileAnotherPageIsShown()
    {
        QFETCH(bool, sameClient);
        QFETCH(int, depth);
        QFETCH(QString, shown);
        Stacked s;
        Navigator navigator;
        connect(&navigator, &Navigator::clientChanged, &s.stack, [&] {
            if (const auto client = navigator.client()) {
                s.stack.open(s.pageOf(client == s.client ? QStringLiteral("Dupont") : QStringLiteral("Maes"), client));
                navigator.setClient(nullptr);
            }
        });
        navigator.open(sameClient ? s.client : s.other);
        Stacked::settle();
        QCOMPARE(s.stack.depth(), depth);
        QCOMPARE(s.shown(), shown);
        QCOMPARE(s.stack.currentRecord(), sameClient ? s.client : s.other);
        QCOMPARE(bool(s.pages.at(0)), sameClient);
        QVERIFY(!s.pages.at(1) && !s.pages.at(2));
        QVERIFY(!s.pages.at(3) == sameClient); // a page made for a record already stacked is not kept
        QVERIFY(!navigator.client());
    }

    // A page that follows its record's title renames itself, and the back control above it, as soon as the record
    // changes; a page of a fixed title keeps it.
    void titlesFollowTheirRecords()
    {
        QTemporaryDir folder;
        const auto context = TestStore::open(folder.path());
        const auto vehicle = std::make_shared<Vehicle>();
        context->insert(vehicle);
        PageStack stack(context.get());
        stack.push({new QLabel, vehicle->displayName(), vehicle, {}, [vehicle] { return vehicle->displayName(); }});
        stack.push({new QLabel, QStringLiteral("Réglages"), nullptr});
        QCOMPARE(stack.backButton()->text(), QStringLiteral("Nouveau véhicule"));

        vehicle->setBrand(QStringLiteral("Audi"));
        vehicle->setModel(QStringLiteral("A4"));
        QCOMPARE(stack.backButton()->text(), vehicle->displayName());
        QVERIFY(stack.backButton()->text().contains(QStringLiteral("A4")));
        QCOMPARE(stack.title(), QStringLiteral("Réglages"));
        stack.back();
        QCOMPARE(stack.title(), vehicle->displayName());
    }
};

QTEST_MAIN(TestPageStack)
#include "tst_PageStack.moc"
