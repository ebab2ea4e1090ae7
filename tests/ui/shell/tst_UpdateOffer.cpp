/*
 * Offers an update whose version string holds HTML and checks the message box and what each answer
 * leads to. Both data rows go through one test body: a routed manifest answers the updater, the
 * box is found among the window's children, and the button whose label equals the row's answer is
 * clicked. The offer is awaited before the harness's opened list is counted, so what the click set
 * going has ended by then.
 */
#include "../auth/AuthHarness.h"
#include "Await.h"

#include "shell/UpdateOffer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

class TestUpdateOffer : public QObject {
    Q_OBJECT

private slots:
    // The manifest's version is outside text: the offer shows it as written, markup and all, never drawn.
    void theVersionIsPlainText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("opened");
        QTest::newRow("later") << "Plus tard" << 0;
        QTest::newRow("open") << "Ouvrir" << 1;
    }

    void theVersionIsPlainText()
    {
        QFETCH(QString, answer);
        QFETCH(int, opened);
        AuthHarness h;
        const QString version = QStringLiteral("<img src=\"file:///etc/hostname\"><b>2.0</b>");
        h.f.server.route(
            "GET", QStringLiteral("/downloads/mac-version\\.json"),
            [version](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account*) {
                return FakeServer::Reply::json(
                    {{"build", 9}, {"version", version}, {"url", QStringLiteral("https://example.be/telecharger")}});
            },
            false);
        QWidget window;
        window.show();
        auto offer = UpdateOffer::run(h.updater, &window);
        QMessageBox* box = nullptr;
        // The box may not exist yet when run returns, so the search is repeated until it does.
        QTRY_VERIFY((box = window.findChild<QMessageBox*>()) != nullptr);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QStringLiteral("MERVALON ") + version + QStringLiteral(" est disponible."));
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == answer)
                button = candidate;
        }
        QVERIFY(button);
        button->click();
        Await::done(std::move(offer));
        QCOMPARE(h.opened.size(), opened);
    }
};

QTEST_MAIN(TestUpdateOffer)
#include "tst_UpdateOffer.moc"
