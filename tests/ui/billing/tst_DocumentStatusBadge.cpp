/*
 * Checks the colours a document badge gives to its roles, and the text and colours it takes from a
 * document's status and due date. The badge is built over a shared document and a clock handed in
 * by the test, so a change to the document shows after refresh().
 */
#include "FixedClock.h"

#include "billing/DocumentStatusBadge.h"
#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QTest>

class TestDocumentStatusBadge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Fonts::load()); }

    void coloursOfTheRoles()
    {
        using Colour = DocumentBadge::Colour;
        QCOMPARE(DocumentStatusBadge::colour(Colour::overdue), QColor(255, 59, 48));
        QCOMPARE(DocumentStatusBadge::colour(Colour::refused), QColor::fromRgbF(1.0f, 0.5f, 0.45f));
        QCOMPARE(DocumentStatusBadge::colour(Colour::accent), Theme::accent());
        QCOMPARE(DocumentStatusBadge::colour(Colour::success), Theme::success());
        QCOMPARE(DocumentStatusBadge::colour(Colour::muted), Theme::textMuted());
    }

    // The badge reads the document again: an overdue invoice that gets paid turns from red to the success colour.
    void followsTheDocumentOnRefresh()
    {
        FixedClock clock;
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        invoice->setStatus(DocumentStatus::issued);
        // A due date the clock has passed makes an issued invoice overdue; the status itself stays
        // issued.
        invoice->setDueDate(QDate(2026, 3, 1).startOfDay());
        DocumentStatusBadge badge(invoice, clock);
        QCOMPARE(badge.text(), QStringLiteral("EN RETARD"));
        QCOMPARE(badge.look().text, QColor(255, 59, 48));
        QCOMPARE(badge.look().fill, Theme::withOpacity(QColor(255, 59, 48), 0.14));

        invoice->setStatus(DocumentStatus::paid);
        // The badge holds the same document through the shared pointer, so refresh() needs no new
        // argument.
        badge.refresh();
        QCOMPARE(badge.text(), QStringLiteral("PAYÉE"));
        QCOMPARE(badge.look().text, Theme::success());
        // Refreshing only reads: the document keeps its status.
        QCOMPARE(invoice->status(), DocumentStatus::paid);
    }
};

QTEST_MAIN(TestDocumentStatusBadge)
#include "tst_DocumentStatusBadge.moc"
