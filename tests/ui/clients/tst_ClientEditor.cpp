/*
 * Drives a real ClientEditor with simulated typing and checks that the Client it was given changes
 * at once, with no save step in between. One test runs once per table row, each time with a new
 * client and editor; the other checks a single form from its initial state through later edits.
 * Widgets are looked up by object name, so those names are part of what the tests rely on.
 */
#include "clients/ClientEditor.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/Client.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestClientEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the other slots, and a failure here stops them from
        // running.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Every field writes its property as typed: no trimming, no change of case, no check.
    void eachFieldWritesItsProperty_data()
    {
        // The values are picked so that interference would show: " anne " would lose its spaces to
        // trimming, "namur" would change if capitalised, and "abc" would be blocked by a
        // digits-only postal code.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("first name") << "firstName"
                                    << " anne ";
        QTest::newRow("last name") << "lastName"
                                   << "dubois";
        QTest::newRow("phone") << "phone"
                               << "+32 470";
        QTest::newRow("e-mail") << "email"
                                << "pas une adresse";
        QTest::newRow("street") << "street"
                                << "Rue Haute 1";
        QTest::newRow("postal code") << "postalCode"
                                     << "abc";
        QTest::newRow("city") << "city"
                              << "namur";
        QTest::newRow("country") << "country"
                                 << "France";
        QTest::newRow("company") << "company"
                                 << "garage sa";
        QTest::newRow("vat number") << "vatNumber"
                                    << "be 0123";
    }
    void eachFieldWritesItsProperty()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        auto client = std::make_shared<Client>();
        ClientEditor editor(client);
        auto* edit = editor.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // Typing must replace what is there: country starts as "Belgique", so without the
        // selection the result would be "BelgiqueFrance".
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // Keys must match the "field" column. An unknown key yields an empty string, which fails
        // against the non-empty typed text.
        const QHash<QString, QString> stored{{"firstName", client->firstName()}, {"lastName", client->lastName()},
            {"phone", client->phone()}, {"email", client->email()}, {"street", client->street()},
            {"postalCode", client->postalCode()}, {"city", client->city()}, {"country", client->country()},
            {"company", client->company()}, {"vatNumber", client->vatNumber()}};
        QCOMPARE(stored.value(field), typed);
    }

    // The five sections in order, the notes, and the header that follows the client's name.
    void theForm()
    {
        auto client = std::make_shared<Client>();
        client->setCompany(QStringLiteral("Garage Étoile"));
        client->setNotes(QStringLiteral("Client fidèle"));
        ClientEditor editor(client);
        QCOMPARE(editor.size(), QSize(560, 680));
        QCOMPARE(editor.headerTitle(), QStringLiteral("GARAGE ÉTOILE"));
        QStringList sections;
        // The search follows the object tree, not screen positions, so the order compared is that
        // of the child objects.
        for (const QGroupBox* box : editor.findChildren<QGroupBox*>())
            sections.append(box->title());
        QCOMPARE(sections, QStringList({"Identité", "Contact", "Adresse", "Société / Facturation", "Notes"}));
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("country"))->text(), QStringLiteral("Belgique"));
        auto* notes = editor.findChild<QPlainTextEdit*>(QStringLiteral("notes"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Client fidèle"));
        QVERIFY(notes->minimumHeight() >= 80);
        notes->setPlainText(QStringLiteral("ligne 1\nligne 2"));
        QCOMPARE(client->notes(), QStringLiteral("ligne 1\nligne 2"));

        // The company is still set, so this also shows that a last name takes precedence over it
        // in the header.
        QTest::keyClicks(editor.findChild<QLineEdit*>(QStringLiteral("lastName")), QStringLiteral("Roux"));
        QCOMPARE(editor.headerTitle(), QStringLiteral("ROUX"));
        QCOMPARE(editor.doneButton()->text(), QStringLiteral("Terminé"));
        QVERIFY(editor.doneButton()->isDefault());
    }
};

// Creates the application object that qApp refers to in initTestCase.
QTEST_MAIN(TestClientEditor)
#include "tst_ClientEditor.moc"
