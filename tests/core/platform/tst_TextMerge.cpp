#include "platform/TextMerge.h"

#include <QTest>

class TestTextMerge : public QObject {
    Q_OBJECT

private slots:
    void rebase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("result");
        QTest::newRow("nobody else wrote") << "Vidange"
                                           << "Vidange faite"
                                           << "Vidange"
                                           << "Vidange faite";
        QTest::newRow("no edit") << "Vidange"
                                 << "Vidange"
                                 << "Pneus usés"
                                 << "Pneus usés";
        QTest::newRow("edit before the other change") << "Vidange. Pneus"
                                                      << "Bonne vidange. Pneus"
                                                      << "Vidange. Pneus usés"
                                                      << "Bonne vidange. Pneus usés";
        QTest::newRow("edit after the other change") << "Huile 5W30, filtre"
                                                     << "Huile 5W30, filtre neuf"
                                                     << "Huile 0W20, filtre"
                                                     << "Huile 0W20, filtre neuf";
        QTest::newRow("removal before the other change") << "Bonjour tout"
                                                         << "Bon tout"
                                                         << "Bonjour tout le monde"
                                                         << "Bon tout le monde";
        QTest::newRow("typing where the other typed goes after") << "Vidange"
                                                                 << "Vidange à faire"
                                                                 << "Vidange faite"
                                                                 << "Vidange faite à faire";
        QTest::newRow("a keystroke on text that lost to another") << "Texte de B"
                                                                  << "Texte de B !"
                                                                  << "Texte de A"
                                                                  << "Texte de A !";
        QTest::newRow("a keystroke on a text replaced whole") << "Vidange"
                                                              << "Vidange."
                                                              << "Pneus usés"
                                                              << "Pneus usés.";
        QTest::newRow("edit inside the other change keeps it") << "Jean"
                                                               << "Jexan"
                                                               << "Paul"
                                                               << "Paulx";
        QTest::newRow("removing what the other replaced removes nothing of it") << "Jean Dupont"
                                                                                << " Dupont"
                                                                                << "Paul Dupont"
                                                                                << "Paul Dupont";
        QTest::newRow("edit across the other change") << "abc def ghi"
                                                      << "abc XYZ"
                                                      << "abc DEF ghi"
                                                      << "abc DEFXYZ";
        QTest::newRow("surrogate pair kept whole") << "😀"
                                                   << "😁"
                                                   << "😀 ok"
                                                   << "😁 ok";
        QTest::newRow("both wrote the same") << "a"
                                             << "ab"
                                             << "ab"
                                             << "ab";
    }

    void rebase()
    {
        QFETCH(QString, base);
        QFETCH(QString, edited);
        QFETCH(QString, stored);
        QFETCH(QString, result);
        QCOMPARE(TextMerge::rebase(base, edited, stored), result);
    }
};

QTEST_MAIN(TestTextMerge)
#include "tst_TextMerge.moc"
