/*
 * Checks that comparing two names by their keys gives the same order as comparing them directly
 * with a QCollator. Each row names a locale, from which the test builds both the collator and the
 * keys. It then walks every ordered pair of a fixed list that mixes case, accents, punctuation,
 * digits and other scripts.
 */
#include "platform/CollationKeys.h"

#include <QCollator>
#include <QTest>

class TestCollationKeys : public QObject {
    Q_OBJECT

private slots:
    // Every pair of names compares by its keys as a case-insensitive collator of the locale compares the names.
    void sameOrderAsTheCollator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("fr_BE") << "fr_BE";
        QTest::newRow("nl_BE") << "nl_BE";
        QTest::newRow("C") << "C";
    }
    void sameOrderAsTheCollator()
    {
        QFETCH(QString, locale);
        const QStringList names{"", "a", "A", "à", "Ab", "aB", "abc", "Citroën C3", "Citroen C3", "citroën c4", "Škoda",
            "Skoda", "Zoé", "zoe", "ZOE", "Mercedes-Benz", "Mercedes Benz", "MercedesBenz", "BMW 320d", "bmw 3200",
            "BMW 32", "Ærø", "Ødegaard", "Straße", "Strasse", "Ω", "Ωmega", "日本", "🚗 Auto", "Nouveau véhicule", "Île",
            "Ile", "ile", "é", "e", "E", "ê", "10", "9", "Volkswagen Golf 7", "Volkswagen Golf 10"};
        QCollator collator{QLocale(locale)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const CollationKeys keys{QLocale(locale)};
        for (const QString& a : names) {
            for (const QString& b : names) {
                const int byCollator = collator.compare(a, b);
                const int byKeys = keys.of(a).compare(keys.of(b));
                // Two compare results need only agree in sign, not in value. Equality is checked
                // on its own, so keys that tell apart two names the collator holds equal fail
                // here.
                QVERIFY2((byCollator < 0) == (byKeys < 0) && (byCollator == 0) == (byKeys == 0),
                    qPrintable(a + QStringLiteral(" / ") + b));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCollationKeys)
#include "tst_CollationKeys.moc"
