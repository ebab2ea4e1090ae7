/*
 * Checks that a DigestText gives back exactly the text it was made from, whether that came as a
 * QString or as UTF-8 bytes. The rows start from a digest of 64 lower-case hexadecimal digits and
 * depart from it in one respect at a time, then leave it altogether. The same rows feed the copy
 * and move tests, so ownership is tried on the same values as the round trip.
 */
#include "store/DigestText.h"

#include <QTest>

#include <memory>

class tst_DigestText : public QObject {
    Q_OBJECT

private slots:
    void givesBackTheText_data()
    {
        QTest::addColumn<QString>("text");
        const QString digest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("digest") << digest;
        // Must come back in capitals: folding the case would lose the original text.
        QTest::newRow("upper case") << digest.toUpper();
        QTest::newRow("one character short") << digest.left(63);
        QTest::newRow("one character more") << digest + u'0';
        QTest::newRow("not hexadecimal") << QString(digest).replace(10, 1, u'g');
        // Still 64 characters, but 65 bytes in UTF-8.
        QTest::newRow("accented") << QString(digest).replace(0, 1, u'é');
        // The low byte of U+0131 is 0x31, the digit 1. Narrowing characters to bytes before
        // checking them would accept this text and give back a different one.
        QTest::newRow("wide character ending in a digit's byte") << QString(digest).replace(5, 1, QChar(0x0131));
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("other text") << QStringLiteral("held by the server");
    }
    void givesBackTheText()
    {
        QFETCH(QString, text);
        const DigestText made(text);
        QCOMPARE(made.text(), text);
        // QString holds null and empty to be equal, so the comparison above cannot tell them
        // apart.
        QCOMPARE(made.text().isNull(), text.isNull());
        QCOMPARE(made.isEmpty(), text.isEmpty());
        const QByteArray utf8 = text.toUtf8();
        const DigestText read = DigestText::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        QCOMPARE(read.text(), text);
        QVERIFY(read == made);
    }

    // Copies and moves, over a value of each form, hold the text on their own: the one they came from may change or
    // go without touching them.
    void copiesKeepTheText_data() { givesBackTheText_data(); }
    void copiesKeepTheText()
    {
        QFETCH(QString, text);
        // A digest, another text and a null, so that assignments replace one form with another in
        // both directions.
        const QString others[] = {QString(64, u'b'), QStringLiteral("autre"), QString()};
        for (const QString& other : others) {
            auto made = std::make_unique<DigestText>(text);
            DigestText copied(*made);
            DigestText assigned(other);
            assigned = *made;
            DigestText overwritten(text);
            overwritten = DigestText(other);
            *made = DigestText(other);
            // The source is overwritten, then destroyed, before the copies are read. A copy that
            // still leaned on its memory would show here.
            made.reset();
            QCOMPARE(copied.text(), text);
            QCOMPARE(copied.text().isNull(), text.isNull());
            QCOMPARE(assigned.text(), text);
            QCOMPARE(assigned.text().isNull(), text.isNull());
            QCOMPARE(overwritten.text(), other);
            DigestText moved(std::move(copied));
            DigestText moveAssigned(other);
            moveAssigned = std::move(assigned);
            QCOMPARE(moved.text(), text);
            QCOMPARE(moveAssigned.text(), text);
            QCOMPARE(moveAssigned.text().isNull(), text.isNull());
            const DigestText& self = moved;
            // Assignment to itself: freeing the old text before reading the source would lose it.
            moved = self;
            QCOMPARE(moved.text(), text);
        }
    }

    void comparesByText()
    {
        const QString digest(64, u'a');
        QVERIFY(DigestText(digest) == DigestText(QString(64, u'a')));
        QVERIFY(!(DigestText(digest) == DigestText(QString(64, u'b'))));
        // The same hexadecimal value in the other case is a different text.
        QVERIFY(!(DigestText(digest) == DigestText(digest.toUpper())));
        QVERIFY(DigestText() == DigestText(QString()));
    }
};

QTEST_GUILESS_MAIN(tst_DigestText)
#include "tst_DigestText.moc"
