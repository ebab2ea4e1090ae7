/*
 * Checks that a folder is made together with its missing parents, and that a failure yields the
 * right French sentence. The folders test works on a real temporary directory, which initTestCase
 * first fills with two files and one folder. The reasons test touches no disk: it turns errno
 * values into reasons and reads the message of a Failure put together by hand.
 */
#include "platform/FolderCreation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using Reason = FolderCreation::Failure::Reason;

class TestFolderCreation : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString at(const QString& relative) const { return m_dir.filePath(relative); }

    // The no-break spaces keep each guillemet on the same line as the path, and the messages are
    // compared with them character by character.
    static QString quoted(const QString& path) { return QStringLiteral("«\u00A0") + path + QStringLiteral("\u00A0»"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Files where folders are wanted: the tests run as root, who writes through any permission.
        for (const char* name : {"fichier", "Mervalon"}) {
            QFile file(at(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("pas un dossier");
        }
        QVERIFY(QDir().mkpath(at(QStringLiteral("Dossier/Local"))));
    }

    void folders_data()
    {
        QTest::addColumn<QString>("folder");
        // This is the path of the file that blocks the way, relative to the temporary directory
        // like the folder itself.
        QTest::addColumn<QString>("stoppedAt"); // empty: made
        QTest::newRow("missing parents are made") << "App/Mervalon/Comptes/42"
                                                  << "";
        QTest::newRow("already there") << "Dossier/Local"
                                       << "";
        QTest::newRow("a file in its place") << "fichier"
                                             << "fichier";
        QTest::newRow("a file in place of its parent") << "Mervalon/Local"
                                                       << "Mervalon";
        // The failure names the file itself, not fichier/Comptes, the direct parent of the wanted
        // folder, which does not exist.
        QTest::newRow("under a file, deeper") << "fichier/Comptes/42"
                                              << "fichier";
    }

    void folders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, stoppedAt);
        const auto made = FolderCreation::make(at(folder));
        if (stoppedAt.isEmpty()) {
            QVERIFY(made.ok());
            QVERIFY(QFileInfo(at(folder)).isDir());
            return;
        }
        QVERIFY(!made.ok());
        QCOMPARE(made.error(), (FolderCreation::Failure{Reason::fileInTheWay, at(folder), at(stoppedAt)}));
        QCOMPARE(made.error().message(),
            QStringLiteral("Le dossier %1 ne peut pas être créé, car %2 est un fichier et non un dossier.")
                .arg(quoted(at(folder)), quoted(at(stoppedAt))));
        // A failed attempt must leave the blocking file as it was, neither removed nor replaced by
        // a folder.
        QVERIFY(QFileInfo(at(stoppedAt)).isFile());
    }

    // What the system answers where a folder cannot be made, as the user reads it.
    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("because");
        const QString readOnly = QStringLiteral("le disque est en lecture seule");
        const QString full = QStringLiteral("le disque est plein");
        const QString notAllowed = QStringLiteral("vous n’avez pas le droit d’écrire dans «\u00A0/home\u00A0»");
        QTest::newRow("read-only disk") << EROFS << readOnly;
        QTest::newRow("disk full") << ENOSPC << full;
        QTest::newRow("quota reached") << EDQUOT << full;
        // Making /home/atelier means writing an entry into /home, so a missing right names the
        // parent of the place where the work stopped. A file on the way is named itself, hence
        // /home/atelier in the ENOTDIR row.
        QTest::newRow("no right to write") << EACCES << notAllowed;
        QTest::newRow("not permitted") << EPERM << notAllowed;
        QTest::newRow("a file on the way") << ENOTDIR << "«\u00A0/home/atelier\u00A0» est un fichier et non un dossier";
        QTest::newRow("input/output error") << EIO << "le système a refusé de le créer";
    }

    void reasons()
    {
        QFETCH(int, error);
        QFETCH(QString, because);
        // The fields are the reason, the folder that was wanted and the path at which making it
        // stopped. The sentences for a full or read-only disk leave that last path out.
        const FolderCreation::Failure failure{FolderCreation::reasonOf(error),
            QStringLiteral("/home/atelier/.local/share/Mervalon/Local"), QStringLiteral("/home/atelier")};
        QCOMPARE(failure.message(),
            QStringLiteral("Le dossier «\u00A0/home/atelier/.local/share/Mervalon/Local\u00A0» ne peut pas être créé, "
                           "car ")
                + because + u'.');
    }
};

QTEST_GUILESS_MAIN(TestFolderCreation)
#include "tst_FolderCreation.moc"
