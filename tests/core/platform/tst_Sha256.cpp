/*
 * Compares SHA-256 digests in lower-case hexadecimal with known values, computed once in a single
 * call and once through an object fed piece by piece; both ways must agree.
 */
#include "platform/Sha256.h"

#include <QTest>

#include <algorithm>

class TestSha256 : public QObject {
    Q_OBJECT

private slots:
    // Known digests, fed whole and in uneven pieces.
    void digests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("a million a") << QByteArray(1000000, 'a')
                                     << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    }

    void digests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, digest);
        QCOMPARE(Sha256::hex(bytes), digest);

        Sha256 pieces;
        // Pieces grow as 1, 4, 13, 40, 121 bytes, so they straddle the 64-byte blocks of SHA-256;
        // the last is shortened to what remains. Empty input adds nothing.
        for (qsizetype at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1)
            pieces.add(QByteArrayView(bytes.constData() + at, std::min(step, bytes.size() - at)));
        QCOMPARE(pieces.hex(), digest);
    }
};

QTEST_GUILESS_MAIN(TestSha256)
#include "tst_Sha256.moc"
