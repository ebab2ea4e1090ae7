#include "../auth/AuthHarness.h"
#include "TestStore.h"

#include "account/Branding.h"
#include "environment/AppSection.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "queries/GlobalSearch.h"
#include "queries/RecordKeyCache.h"
#include "queries/RecordListModel.h"
#include "shell/AccountScope.h"
#include "shell/ContentView.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>

namespace {

struct Scope {
    AuthHarness h;
    std::unique_ptr<AccountScope> scope;

    AppServices environment()
    {
        AppServices environment = h.environment();
        environment.secrets = &h.f.secrets;
        return environment;
    }

    void show(std::optional<ProUser> user)
    {
        scope = std::make_unique<AccountScope>(environment(), std::move(user));
        scope->resize(1200, 800);
        scope->show();
        QVERIFY(scope->isOpened());
    }

    QString root() const { return h.root; }
};

ProUser account(qint64 id, std::optional<BrandingInfo> branding = std::nullopt)
{
    ProUser user;
    user.id = id;
    user.email = QStringLiteral("atelier@example.be");
    user.firstName = QStringLiteral("Émile");
    user.lastName = QStringLiteral("Durand");
    user.company = QStringLiteral("Garage Durand");
    user.branding = branding;
    return user;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Notes the first paint of a widget.
class FirstPaint : public QObject {
public:
    bool painted = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// Whether the global search's folded texts are being made, or made, for the client.
bool searchTextsFolded(ModelContext& context, const Client& client)
{
    const RecordListModel::Setup setup = GlobalSearch::keySetups().at(0);
    const RecordKeyCache& cache = RecordKeyCache::of(context, setup.sharedKeys, setup.type, setup.readers);
    size_t cursor = 0;
    return cache.block().text(client, cursor, cache.lease()).status != SearchTextBlock::Found::absent;
}

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

} // namespace

class TestAccountScope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void cleanup() { Branding::shared().reset(); }

    // The local mode and each account open the store of their own library folder, and show the main window on it.
    void opensTheStoreOfItsLibrary_data()
    {
        QTest::addColumn<qint64>("accountId"); // 0: the local mode
        QTest::addColumn<QString>("folder");
        QTest::newRow("local mode") << qint64(0) << "Local";
        QTest::newRow("account") << qint64(42) << "Comptes/42";
    }
    void opensTheStoreOfItsLibrary()
    {
        QFETCH(qint64, accountId);
        QFETCH(QString, folder);
        Scope s;
        s.show(accountId ? std::optional(account(accountId)) : std::nullopt);
        QVERIFY(!s.scope->openError());
        QVERIFY(s.scope->context());
        const QString expected = QDir(s.root()).filePath(folder + QStringLiteral("/Mervalon.store"));
        QCOMPARE(s.scope->context()->filePath(), expected);
        QVERIFY(QFile::exists(expected));
        QVERIFY(s.scope->contentView());
        QCOMPARE(s.scope->contentView()->context(), s.scope->context());
        QCOMPARE(Branding::shared().companyName(),
            accountId ? std::optional(QStringLiteral("Garage Durand")) : std::nullopt);
    }

    // The global search's texts are folded ahead once the main window is painted, but not while the sections are
    // being shown: once a section has stayed in front for a moment, or as soon as the search is opened.
    void foldsTheSearchTextsOnceTheSectionsRest_data()
    {
        QTest::addColumn<bool>("openSearch");
        QTest::newRow("a section rests") << false;
        QTest::newRow("the search opens") << true;
    }
    void foldsTheSearchTextsOnceTheSectionsRest()
    {
        QFETCH(bool, openSearch);
        Scope s;
        s.show(std::nullopt);
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Dubois"));
        s.scope->context()->insert(client);
        ContentView* content = s.scope->contentView();
        FirstPaint paint;
        content->installEventFilter(&paint);
        QTRY_VERIFY(paint.painted);
        // Each visit is followed by the events it leaves.
        for (const AppSection section : {AppSection::clients, AppSection::vehicles}) {
            content->setSection(section);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        QVERIFY(!searchTextsFolded(*s.scope->context(), *client));
        if (openSearch) {
            content->showSearch();
            QVERIFY(searchTextsFolded(*s.scope->context(), *client));
        } else {
            QTRY_VERIFY(searchTextsFolded(*s.scope->context(), *client));
        }
    }

    // A store that cannot be opened leaves the scope on "Bibliothèque indisponible" with the reason, and no main
    // window.
    void anUnopenableStoreShowsWhy()
    {
        Scope s;
        writeFile(QDir(s.root()).filePath(QStringLiteral("Local/Mervalon.store")), "pas une base de données");
        s.show(std::nullopt);
        QVERIFY(!s.scope->context());
        QVERIFY(!s.scope->contentView());
        QVERIFY(s.scope->openError());
        QVERIFY(s.scope->openError()->startsWith(QStringLiteral("Impossible d'ouvrir la bibliothèque : ")));
        QVERIFY(s.scope->openError()->size() > QStringLiteral("Impossible d'ouvrir la bibliothèque : ").size());
        const auto* unavailable = s.scope->findChild<QWidget*>(QStringLiteral("libraryUnavailable"));
        QVERIFY(unavailable);
        QVERIFY(unavailable->isVisible());
        const QStringList texts = labelTexts(*unavailable);
        QVERIFY(texts.contains(QStringLiteral("Bibliothèque indisponible")));
        QVERIFY(texts.contains(*s.scope->openError()));
        QCOMPARE(QFileInfo(QDir(s.root()).filePath(QStringLiteral("Local/Mervalon.store"))).size(),
            qint64(QByteArray("pas une base de données").size()));
    }

    // A library folder that cannot be made says which and why, rather than that it is missing.
    void aFolderThatCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<qint64>("accountId"); // 0: the local mode
        QTest::addColumn<QString>("file"); // made a file, under the application folder ("" for the folder itself)
        QTest::addColumn<QString>("folder");
        QTest::newRow("a file in place of the library") << qint64(0) << "Local"
                                                        << "Local";
        QTest::newRow("the application folder is a file") << qint64(0) << ""
                                                          << "Local";
        QTest::newRow("a file in place of the accounts' folder") << qint64(42) << "Comptes"
                                                                 << "Comptes/42";
    }
    void aFolderThatCannotBeMadeSaysWhy()
    {
        QFETCH(qint64, accountId);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        Scope s;
        const QString blocking = file.isEmpty() ? s.root() : QDir(s.root()).filePath(file);
        if (file.isEmpty())
            QVERIFY(QDir(s.root()).removeRecursively());
        writeFile(blocking, "pas un dossier");
        s.show(accountId ? std::optional(account(accountId)) : std::nullopt);
        QVERIFY(!s.scope->context());
        QVERIFY(!s.scope->contentView());
        const QString expected = QStringLiteral("Impossible d'ouvrir la bibliothèque : Le dossier «\u00A0%1\u00A0» ne "
                                                "peut pas être créé, car «\u00A0%2\u00A0» est un fichier et non un "
                                                "dossier.")
                                     .arg(QDir(s.root()).filePath(folder), blocking);
        QCOMPARE(s.scope->openError(), std::optional(expected));
        const auto* unavailable = s.scope->findChild<QWidget*>(QStringLiteral("libraryUnavailable"));
        QVERIFY(unavailable);
        QVERIFY(labelTexts(*unavailable).contains(expected));
        QVERIFY(QFileInfo(blocking).isFile());
    }

    // The store of an older layout, in the application folder itself, moves with its journal into the library
    // folder, with the stored files and the branding cache, which the scope then uses.
    void movesTheOldStoreIntoTheLibrary()
    {
        Scope s;
        QTemporaryDir elsewhere;
        {
            // A saved client still in the journal: the copy is only whole with its "-wal" and "-shm".
            auto old = TestStore::open(elsewhere.path());
            QVERIFY(old);
            auto client = std::make_shared<Client>();
            client->setLastName(QStringLiteral("Lambert"));
            old->insert(client);
            QVERIFY(old->save());
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                const QString name = QStringLiteral("Mervalon.store") + suffix;
                QVERIFY2(QFile::copy(QDir(elsewhere.path()).filePath(name), QDir(s.root()).filePath(name)),
                    qPrintable(name));
            }
        }
        writeFile(QDir(s.root()).filePath(QStringLiteral("Files/ABC/lecture.bin")), "octets");
        Branding::Cache cache;
        cache.accentHex = QStringLiteral("#3366FF");
        cache.background = BackgroundMood::nuit;
        writeFile(QDir(s.root()).filePath(QStringLiteral("branding.json")), QJsonDocument(cache.toJson()).toJson());
        writeFile(QDir(s.root()).filePath(QStringLiteral("logo.png")), "png");

        s.show(std::nullopt);
        QVERIFY(s.scope->context());
        const QDir library(QDir(s.root()).filePath(QStringLiteral("Local")));
        for (const QString& name :
            {QStringLiteral("Files/ABC/lecture.bin"), QStringLiteral("branding.json"), QStringLiteral("logo.png")}) {
            QVERIFY2(library.exists(name), qPrintable(name));
            QVERIFY2(!QDir(s.root()).exists(name), qPrintable(name));
        }
        QVERIFY(!QDir(s.root()).exists(QStringLiteral("Mervalon.store")));
        const auto clients = s.scope->context()->fetch<Client>();
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.first()->lastName(), QStringLiteral("Lambert"));
        QCOMPARE(Branding::shared().accentHex(), std::optional(QStringLiteral("#3366FF")));
        QCOMPARE(Branding::shared().background(), BackgroundMood::nuit);
    }

    // Changing account builds a fresh scope: the first store is closed with its changes written, the second
    // account's library opens with its own branding, and the first one's look is gone.
    void switchingAccounts()
    {
        Scope s;
        Branding::Cache cache;
        cache.accentHex = QStringLiteral("#22AA44");
        writeFile(
            QDir(s.root()).filePath(QStringLiteral("Comptes/2/branding.json")), QJsonDocument(cache.toJson()).toJson());

        s.show(account(1));
        QPointer<ModelContext> first = s.scope->context();
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Martin"));
        first->insert(client);
        s.scope->hide();
        s.scope.reset();
        QVERIFY(!first);
        QVERIFY(!Branding::shared().accentHex());

        s.show(account(2));
        QCOMPARE(s.scope->context()->folder(), QDir(s.root()).filePath(QStringLiteral("Comptes/2")));
        QCOMPARE(s.scope->context()->fetchCount<Client>(), 0);
        QCOMPARE(Branding::shared().accentHex(), std::optional(QStringLiteral("#22AA44")));

        const auto reopened = TestStore::open(QDir(s.root()).filePath(QStringLiteral("Comptes/1")));
        QVERIFY(reopened);
        QCOMPARE(reopened->fetch<Client>().size(), 1);
        QCOMPARE(reopened->fetch<Client>().first()->lastName(), QStringLiteral("Martin"));
    }

    // Going from the local mode to an account and back, each scope shows the look kept in its own library's folder,
    // and a change made in a scope is kept in that folder only.
    void eachScopeShowsItsOwnLibrarysBranding()
    {
        Scope s;
        const QString local = QDir(s.root()).filePath(QStringLiteral("Local"));
        const QString account3 = QDir(s.root()).filePath(QStringLiteral("Comptes/3"));
        Branding::Cache cache;
        cache.accentHex = QStringLiteral("#AA0000");
        writeFile(QDir(local).filePath(Branding::cacheFileName), QJsonDocument(cache.toJson()).toJson());
        cache.accentHex = QStringLiteral("#00AA00");
        cache.background = BackgroundMood::foret;
        writeFile(QDir(account3).filePath(Branding::cacheFileName), QJsonDocument(cache.toJson()).toJson());

        const auto showAndLeave = [&s](std::optional<ProUser> user, const QString& accent, BackgroundMood mood) {
            s.show(std::move(user));
            QCOMPARE(Branding::shared().accentHex(), std::optional(accent));
            QCOMPARE(Branding::shared().background(), mood);
            s.scope->hide();
            s.scope.reset();
        };
        showAndLeave(std::nullopt, QStringLiteral("#AA0000"), BackgroundMood::noir);
        showAndLeave(account(3), QStringLiteral("#00AA00"), BackgroundMood::foret);
        showAndLeave(std::nullopt, QStringLiteral("#AA0000"), BackgroundMood::noir);

        s.show(account(3));
        QCOMPARE(Branding::shared().folder(), account3);
        Branding::shared().setAccentHex(QStringLiteral("#0000AA"));
        Branding::shared().saveLocal(std::nullopt);
        s.scope->hide();
        s.scope.reset();
        showAndLeave(std::nullopt, QStringLiteral("#AA0000"), BackgroundMood::noir);
        showAndLeave(account(3), QStringLiteral("#0000AA"), BackgroundMood::foret);
    }

    // Signed in, the account's branding is taken while the scope is shown; leaving the screen puts the product look
    // back.
    void appliesTheAccountsBranding()
    {
        Scope s;
        BrandingInfo info;
        info.accentColor = QStringLiteral("#123456");
        info.background = QStringLiteral("bordeaux");
        s.show(account(7, info));
        QTRY_COMPARE(Branding::shared().accentHex(), std::optional(QStringLiteral("#123456")));
        QCOMPARE(Branding::shared().background(), BackgroundMood::bordeaux);

        s.scope->hide();
        QVERIFY(!Branding::shared().accentHex());
        QCOMPARE(Branding::shared().background(), BackgroundMood::noir);
        // The library's cache keeps the account's look for the next opening.
        QVERIFY(QFile::exists(QDir(s.root()).filePath(QStringLiteral("Comptes/7/branding.json"))));
    }
};

QTEST_MAIN(TestAccountScope)
#include "tst_AccountScope.moc"
