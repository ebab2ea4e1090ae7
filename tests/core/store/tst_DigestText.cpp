#include "store/DigestText.h"

#include <QTest>

class tst_DigestText : public QObject {
    Q_OBJECT

private slots:
    void givesBackTheText_data()
    {
        QTest::addColumn<QString>("text");
        const QString digest = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("digest") << digest;
        QTest::newRow("upper case") << digest.toUpper();
        QTest::newRow("one character short") << digest.left(63);
        QTest::newRow("one character more") << digest + u'0';
        QTest::newRow("not hexadecimal") << QString(digest).replace(10, 1, u'g');
        QTest::newRow("accented") << QString(digest).replace(0, 1, u'é');
        QTest::newRow("wide character ending in a digit's byte") << QString(digest).replace(5, 1, QChar(0x0131));
        QTest::newRow("empty") << QString();
        QTest::newRow("other text") << QStringLiteral("held by the server");
    }
    void givesBackTheText()
    {
        QFETCH(QString, text);
        const DigestText made(text);
        QCOMPARE(made.text(), text);
        QCOMPARE(made.isEmpty(), text.isEmpty());
        const QByteArray utf8 = text.toUtf8();
        const DigestText read = DigestText::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        QCOMPARE(read.text(), text);
        QVERIFY(read == made);
    }

    void comparesByText()
    {
        const QString digest(64, u'a');
        QVERIFY(DigestText(digest) == DigestText(QString(64, u'a')));
        QVERIFY(!(DigestText(digest) == DigestText(QString(64, u'b'))));
        QVERIFY(!(DigestText(digest) == DigestText(digest.toUpper())));
        QVERIFY(DigestText() == DigestText(QString()));
    }
};

QTEST_GUILESS_MAIN(tst_DigestText)
#include "tst_DigestText.moc"
