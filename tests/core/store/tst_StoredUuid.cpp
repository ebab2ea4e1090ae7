/*
 * Checks that a StoredUuid gives back exactly the text it was made from, whatever that text is,
 * while fromUtf8 yields a value only for the upper-case, dashed, 36-character form. A data table
 * supplies each text with the expected verdict of fromUtf8, and one test body runs both paths on
 * every row. Equality is checked apart, since it must follow the text and not the number it
 * spells.
 */
#include "store/StoredUuid.h"

#include <QTest>

class tst_StoredUuid : public QObject {
    Q_OBJECT

private slots:
    void givesBackTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readAsUuid");
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        QTest::newRow("canonical") << uuid << true;
        QTest::newRow("every digit") << QStringLiteral("01234567-89AB-CDEF-0123-456789ABCDEF") << true;
        QTest::newRow("lower case") << uuid.toLower() << false;
        QTest::newRow("one lower-case letter") << QString(uuid).replace(1, 1, u'f') << false;
        QTest::newRow("braces") << u'{' + uuid + u'}' << false;
        QTest::newRow("no dashes") << QString(uuid).remove(u'-') << false;
        // Swaps "-D" at 8 and 9 for "D-", so the length stays 36 and only the dash position can
        // reject it.
        QTest::newRow("dash moved") << QString(uuid).replace(8, 2, QStringLiteral("D-")) << false;
        QTest::newRow("one character short") << uuid.left(35) << false;
        QTest::newRow("one character more") << uuid + u'0' << false;
        QTest::newRow("not hexadecimal") << QString(uuid).replace(0, 1, u'G') << false;
        QTest::newRow("accented") << QString(uuid).replace(0, 1, u'É') << false;
        // U+0141 has the low byte 0x41, 'A': narrowing to 8 bits would turn it into a valid digit.
        QTest::newRow("wide character ending in a digit's byte") << QString(uuid).replace(3, 1, QChar(0x0141)) << false;
        QTest::newRow("line break") << QString(uuid).replace(35, 1, u'\r') << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("null") << QString() << false;
        QTest::newRow("other text") << QStringLiteral("profil-0042 · Liège") << false;
    }
    void givesBackTheText()
    {
        QFETCH(QString, text);
        QFETCH(bool, readAsUuid);
        const StoredUuid made(text);
        QCOMPARE(made.text(), text);
        // QString's == treats null and empty as equal, so the comparison above cannot tell them
        // apart.
        QCOMPARE(made.text().isNull(), text.isNull());
        QCOMPARE(made.isEmpty(), text.isEmpty());
        const QByteArray utf8 = text.toUtf8();
        const auto read = StoredUuid::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        QCOMPARE(read.has_value(), readAsUuid);
        if (read) {
            QCOMPARE(read->text(), text);
            QVERIFY(*read == made);
        }
    }

    void comparesByText()
    {
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        QVERIFY(StoredUuid(uuid) == StoredUuid(QString(uuid)));
        // Differs in the last digit only, E against F.
        QVERIFY(!(StoredUuid(uuid) == StoredUuid(QString(uuid).replace(35, 1, u'F'))));
        QVERIFY(!(StoredUuid(uuid) == StoredUuid(uuid.toLower())));
        QVERIFY(StoredUuid() == StoredUuid(QString()));
    }
};

QTEST_GUILESS_MAIN(tst_StoredUuid)
#include "tst_StoredUuid.moc"
