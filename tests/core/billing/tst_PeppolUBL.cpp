#include "billing/PeppolUBL.h"

#include <QTest>

class TestPeppolUBL : public QObject {
    Q_OBJECT

private slots:
    void normalizedVat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bare");

        QTest::newRow("dots and spaces") << "be 0123.456.789" << "BE0123456789";
        QTest::newRow("already bare") << "BE0123456789" << "BE0123456789";
        QTest::newRow("dashes, slashes, tabs") << "nl-8012/34\t56B01" << "NL801234" "56B01";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("punctuation only") << " .-/ " << "";
        QTest::newRow("accented letters stay") << "fr é12" << "FRÉ12";
        QTest::newRow("full upper-casing") << "de straße 1" << "DESTRASSE1";
        QTest::newRow("other digits are numbers") << "be ٣٤" << "BE٣٤";
        QTest::newRow("letter outside the basic plane") << "x\U0001D400y" << "X\U0001D400Y";
        QTest::newRow("emoji dropped whole") << "be\U0001F600 1" << "BE1";
    }

    void normalizedVat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, bare);
        QCOMPARE(PeppolUBL::normalizedVat(typed), bare);
    }
};

QTEST_MAIN(TestPeppolUBL)
#include "tst_PeppolUBL.moc"
