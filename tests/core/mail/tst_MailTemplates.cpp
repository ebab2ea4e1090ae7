/*
 * Compares the mail texts of MailTemplates with French wording written out here. Each test takes a
 * document or job scene from MailFixtures, changes the few fields its row is about, calls one
 * template function and checks the result; no library, clock or file is involved. The rows come
 * from the slot of the same name ending in _data, which QtTest runs first. Where a whole body is
 * compared, blank lines, no-break spaces and typographic apostrophes count as much as the words.
 */
#include "MailFixtures.h"

#include "mail/MailTemplates.h"

#include <QtTest>

#include <optional>

using namespace MailFixtures;

namespace {

// Closing sentence expected in the bodies of invoices, quotes and credit notes. Reminders and job
// mails are expected without it.
const QString contact = QStringLiteral("N’hésitez pas à nous contacter pour toute question.");

// Joins without a final line break, so an expected body ends right after its last entry. An empty
// entry between two others shows as one blank line, and two in a row as two.
QString lines(const QStringList& list)
{
    return list.join(u'\n');
}

} // namespace

class TestMailTemplates : public QObject {
    Q_OBJECT

private slots:
    void invoice_data()
    {
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("bic");
        // Absent and empty are different cases: an empty reference still prints its label, an
        // absent one drops the whole line.
        QTest::addColumn<std::optional<QString>>("reference");
        QTest::addColumn<qint64>("paidCents");
        QTest::addColumn<QString>("body");

        // The fixture's total is 24200 cents, written with a decimal comma and a no-break space
        // before the euro sign. An ordinary space there would make the comparison fail.
        const QString first = QStringLiteral(
            "Veuillez trouver ci-joint notre facture n° F-2026-0007 d’un montant de 242,00\u00A0€ TVAC.");
        const QString reference = QStringLiteral("+++090/9337/55493+++");
        // The full form: the due date sits inside the payment sentence, the BIC follows the IBAN
        // in brackets on one line, and the reference gets its own line.
        QTest::newRow("due date, IBAN and BIC, reference")
            << true << "BE68539007547034"
            << "GKCCBEBB" << std::optional(reference) << qint64(0)
            << lines({"Bonjour Marie Lambert,", "", first, "",
                   "Merci d’effectuer le paiement avant le 15 avr. 2026 :", "IBAN : BE68539007547034 (BIC GKCCBEBB)",
                   "Communication : +++090/9337/55493+++", "", contact, "", signature});
        // Each missing part takes only its own words away: no date shortens the sentence, and no
        // BIC removes the brackets. The empty reference leaves its label with the trailing space.
        QTest::newRow("no due date, IBAN alone, empty reference")
            << false << "BE68539007547034"
            << "" << std::optional(QString()) << qint64(0)
            << lines({"Bonjour Marie Lambert,", "", first, "", "Merci d’effectuer le paiement :",
                   "IBAN : BE68539007547034", "Communication : ", "", contact, "", signature});
        // A BIC is printed only as an addition to an IBAN, so alone it gives no line at all.
        QTest::newRow("BIC without IBAN, no reference")
            << true << ""
            << "GKCCBEBB" << std::optional<QString>() << qint64(0)
            << lines({"Bonjour Marie Lambert,", "", first, "",
                   "Merci d’effectuer le paiement avant le 15 avr. 2026 :", "", contact, "", signature});
        // With 10000 of 24200 cents paid, the text still states 242,00 and asks for payment. Only
        // a reminder works out what is left.
        QTest::newRow("partly paid: the whole amount")
            << false << ""
            << "" << std::optional(reference) << qint64(10000)
            << lines({"Bonjour Marie Lambert,", "", first, "", "Merci d’effectuer le paiement :",
                   "Communication : +++090/9337/55493+++", "", contact, "", signature});
        // Paid equals the total, 24200 cents, so the whole payment block gives way to a thank-you
        // sentence. That sentence follows the first one directly, without a blank line, although
        // IBAN, BIC and reference are all set.
        QTest::newRow("paid in full: no payment lines")
            << true << "BE68539007547034"
            << "GKCCBEBB" << std::optional(reference) << qint64(24200)
            << lines({"Bonjour Marie Lambert,", "", first, "Cette facture est réglée, merci pour votre confiance.", "",
                   contact, "", signature});
    }

    void invoice()
    {
        QFETCH(bool, due);
        QFETCH(QString, iban);
        QFETCH(QString, bic);
        QFETCH(std::optional<QString>, reference);
        QFETCH(qint64, paidCents);
        QFETCH(QString, body);
        auto invoice = document(DocumentKind::invoice, QStringLiteral("F-2026-0007"));
        // The seller is changed on a copy and set as a whole, so the row's IBAN and BIC replace
        // those of the workshop fixture, even when they are empty.
        PartyInfo seller = workshop();
        seller.iban = iban;
        seller.bic = bic;
        invoice->setSeller(seller);
        // Rows without a due date rely on the fixture leaving it unset.
        if (due)
            invoice->setDueDate(day(4, 15));
        invoice->setStructuredReference(reference);
        invoice->setPaidCents(paidCents);
        // A link given for an invoice is not used.
        const auto text = MailTemplates::document(*invoice, *settings(), QStringLiteral("https://example.be/q/1"));
        QCOMPARE(text.subject, QStringLiteral("Facture F-2026-0007 — Garage Dupont SRL"));
        QCOMPARE(text.body, body);
    }

    void quoteAndCredit_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<bool>("dated"); // validity date of a quote, related invoice number of a credit note
        QTest::addColumn<std::optional<QString>>("link");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        // With a link, the online offer replaces the request to return a signed quote, and the
        // address stands alone on its line. The validity date joins the first sentence after a
        // comma.
        QTest::newRow("quote with a validity date and a link")
            << DocumentKind::quote << true << std::optional(QStringLiteral("https://espace-pro.mervalon.be/q/abc"))
            << "Devis D-7 — Garage Dupont SRL"
            << lines({"Bonjour Marie Lambert,", "",
                   "Veuillez trouver ci-joint notre devis n° D-7 d’un montant de 242,00\u00A0€ TVAC, valable jusqu’au "
                   "30 avr. 2026.",
                   "", "Vous pouvez le consulter et l’accepter en ligne, en un clic :",
                   "https://espace-pro.mervalon.be/q/abc", "", "Vous pouvez aussi simplement répondre à cet e-mail.",
                   "", contact, "", signature});
        // Without a link, the way to accept follows the first sentence directly, with no blank
        // line between them.
        QTest::newRow("quote without date or link")
            << DocumentKind::quote << false << std::optional<QString>() << "Devis D-7 — Garage Dupont SRL"
            << lines({"Bonjour Marie Lambert,", "",
                   "Veuillez trouver ci-joint notre devis n° D-7 d’un montant de 242,00\u00A0€ TVAC.",
                   "Pour l’accepter, il vous suffit de répondre à cet e-mail ou de nous renvoyer le devis signé.", "",
                   contact, "", signature});
        // The related number extends the first sentence, in the place where a quote has its
        // validity date.
        QTest::newRow("credit note of an invoice")
            << DocumentKind::credit << true << std::optional<QString>() << "Note de crédit D-7 — Garage Dupont SRL"
            << lines({"Bonjour Marie Lambert,", "",
                   "Veuillez trouver ci-joint notre note de crédit n° D-7 d’un montant de 242,00\u00A0€ TVAC, relative "
                   "à la facture F-2026-0007.",
                   "", contact, "", signature});
        // The link is passed on purpose: a credit note has nothing to accept, so it must not
        // appear in the body.
        QTest::newRow("credit note without related number")
            << DocumentKind::credit << false << std::optional(QStringLiteral("https://example.be"))
            << "Note de crédit D-7 — Garage Dupont SRL"
            << lines({"Bonjour Marie Lambert,", "",
                   "Veuillez trouver ci-joint notre note de crédit n° D-7 d’un montant de 242,00\u00A0€ TVAC.", "",
                   contact, "", signature});
    }

    void quoteAndCredit()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(bool, dated);
        QFETCH(std::optional<QString>, link);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        auto doc = document(kind, QStringLiteral("D-7"));
        // Both fields are set whatever the kind, which also checks that each kind ignores the
        // other's: the quote must not mention the invoice, nor the credit note a validity date.
        if (dated) {
            doc->setValidUntil(day(4, 30));
            doc->setRelatedNumber(QStringLiteral("F-2026-0007"));
        }
        const auto text = MailTemplates::document(*doc, *settings(), link);
        QCOMPARE(text.subject, subject);
        QCOMPARE(text.body, body);
    }

    // The workshop is the document's own seller, else the settings'; the label is its company, else its name.
    void partiesOfADocument_data()
    {
        QTest::addColumn<PartyInfo>("buyer");
        // True keeps the seller stored in the fixture document; false removes it, so that the
        // settings' seller has to step in.
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<PartyInfo>("settingsSeller");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("signature");

        PartyInfo company;
        company.company = QStringLiteral("Lambert SA");
        PartyInfo named;
        named.name = QStringLiteral("Paul Martin");
        PartyInfo nameOnly;
        nameOnly.name = QStringLiteral("Paul Martin");
        // The settings' seller is empty here, so Garage Dupont SRL can only come from the document
        // itself.
        QTest::newRow("company addressee, snapshot seller")
            << company << true << PartyInfo() << "Devis D-7 — Garage Dupont SRL"
            << "Bonjour Lambert SA," << signature;
        // An empty buyer gives a bare greeting without a stray space before the comma. The seller
        // has a name but no company, so the name serves in both the subject and the signature.
        QTest::newRow("nobody to greet, settings seller by name")
            << PartyInfo() << false << nameOnly << "Devis D-7 — Paul Martin"
            << "Bonjour,"
            << "Bien cordialement,\nPaul Martin";
        // With no label at all, the subject keeps its dash and trailing space, while the signature
        // ends after its first line.
        QTest::newRow("empty workshop") << named << false << PartyInfo() << "Devis D-7 — "
                                        << "Bonjour Paul Martin,"
                                        << "Bien cordialement,";
    }

    void partiesOfADocument()
    {
        QFETCH(PartyInfo, buyer);
        QFETCH(bool, snapshot);
        QFETCH(PartyInfo, settingsSeller);
        QFETCH(QString, subject);
        QFETCH(QString, greeting);
        QFETCH(QString, signature);
        auto doc = document(DocumentKind::quote, QStringLiteral("D-7"));
        doc->setBuyer(buyer);
        if (!snapshot)
            doc->setSeller(std::nullopt);
        const auto text = MailTemplates::document(*doc, *settings(settingsSeller), std::nullopt);
        QCOMPARE(text.subject, subject);
        // Only the two ends of the body are compared, since the middle does not depend on the
        // parties. The blank line is part of each check, so the greeting and signature must stand
        // as separate blocks.
        QVERIFY2(text.body.startsWith(greeting + QStringLiteral("\n\n")), qPrintable(text.body));
        QVERIFY2(text.body.endsWith(QStringLiteral("\n\n") + signature), qPrintable(text.body));
        // An empty workshop label must not leave a line break at the end.
        QVERIFY(!text.body.endsWith(u'\n'));
    }

    void reminder_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        // One string holding two lines, used as a single block in the bodies below. The IBAN and
        // reference lines have the same form as in an invoice mail.
        const QString payment
            = QStringLiteral("IBAN : BE68539007547034 (BIC GKCCBEBB)\nCommunication : +++090/9337/55493+++");
        // The amount is what is left to pay: 24200 cents minus the 4200 set in the test gives
        // 200,00. The two paragraphs follow each other without a blank line, as they do at the
        // other levels.
        const QString level1
            = lines({"Sauf erreur de notre part, la facture n° F-2026-0007 arrivée à échéance le 15 "
                     "avr. 2026 n’a pas encore été réglée. Le montant restant dû est de 200,00\u00A0€.",
                "Il s’agit peut-être d’un simple oubli : merci de bien vouloir procéder au paiement dans les meilleurs "
                "délais. Si le paiement a été effectué entre-temps, merci de ne pas tenir compte de ce message."});
        const QString level2 = lines({"Malgré notre précédent rappel, la facture n° F-2026-0007 (échéance le 15 avr. "
                                      "2026) reste impayée. Le montant restant dû est de 200,00\u00A0€.",
            "Nous vous remercions de régulariser cette situation sous 8 jours."});
        const QString level3 = lines({"Malgré nos rappels, la facture n° F-2026-0007 (échéance le 15 avr. 2026) reste "
                                      "impayée à ce jour. Le montant restant dû est de 200,00\u00A0€.",
            "Par la présente, nous vous mettons en demeure de procéder au paiement dans un délai de 15 jours. À "
            "défaut, "
            "nous nous verrons contraints d’engager les démarches de recouvrement prévues par nos conditions et par la "
            "loi, frais à votre charge."});
        const QString formal = QStringLiteral("Mise en demeure — facture F-2026-0007");
        QTest::newRow("1") << 1 << true << "Rappel — facture F-2026-0007"
                           << lines({"Bonjour Marie Lambert,", "", level1, "", payment, "", signature});
        QTest::newRow("2") << 2 << true << "Second rappel — facture F-2026-0007"
                           << lines({"Bonjour Marie Lambert,", "", level2, "", payment, "", signature});
        QTest::newRow("3") << 3 << true << formal
                           << lines({"Bonjour Marie Lambert,", "", level3, "", payment, "", signature});
        // Only 1 and 2 have wording of their own. Any other level tested, below or above the
        // range, falls to the formal notice instead of failing.
        QTest::newRow("0 reads as 3") << 0 << true << formal
                                      << lines({"Bonjour Marie Lambert,", "", level3, "", payment, "", signature});
        QTest::newRow("7 reads as 3") << 7 << true << formal
                                      << lines({"Bonjour Marie Lambert,", "", level3, "", payment, "", signature});
        // With no payment lines, the blank lines on both sides of the block remain, so two blank
        // lines separate the text from the signature.
        QTest::newRow("no payment lines") << 1 << false << "Rappel — facture F-2026-0007"
                                          << lines({"Bonjour Marie Lambert,", "", level1, "", "", signature});
    }

    void reminder()
    {
        QFETCH(int, level);
        QFETCH(bool, payment);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        auto invoice = document(DocumentKind::invoice, QStringLiteral("F-2026-0007"));
        invoice->setDueDate(day(4, 15));
        invoice->setPaidCents(4200);
        if (payment) {
            invoice->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        } else {
            // Clearing the IBAN is enough to lose the bank line, because a BIC is not printed
            // alone. No reference is set in this branch, so the payment block comes out empty.
            PartyInfo seller = workshop();
            seller.iban.clear();
            invoice->setSeller(seller);
        }
        const auto text = MailTemplates::reminder(*invoice, level, *settings());
        QCOMPARE(text.subject, subject);
        QCOMPARE(text.body, body);
    }

    void jobReport_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("withCurve");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        const QString curve = QStringLiteral(
            "Vous trouverez ci-joint la fiche d’intervention et la courbe de puissance avant / après.");
        const QString sheet = QStringLiteral("Vous trouverez ci-joint la fiche d’intervention.");
        // Starts with an empty entry: once it is appended after a line break, that entry becomes
        // the blank line between the attachment sentence and the archive notice.
        const QString ending = lines({"",
            "Le fichier d’origine de votre calculateur est archivé : un retour à "
            "l’origine reste possible à tout moment.",
            "", "Bonne route !", "", signature});
        const QString done = QStringLiteral(
            "L’intervention sur votre Volkswagen Golf est terminée (Reprogrammation moteur · Stage 1).");
        const QString subject = QStringLiteral("Votre Volkswagen Golf est prêt — rapport d’intervention");
        QTest::newRow("complete, with the curve")
            << "complete" << true << subject
            << lines({"Bonjour Jean Dupont,", "", done, "", "Puissance : 150 → 190 ch · Couple : 320 → 400 Nm", curve})
                + u'\n' + ending;
        // The curve flag changes only the attachment sentence. The power and torque figures come
        // from the scene and stay in the text.
        QTest::newRow("complete, without the curve")
            << "complete" << false << subject
            << lines({"Bonjour Jean Dupont,", "", done, "", "Puissance : 150 → 190 ch · Couple : 320 → 400 Nm", sheet})
                + u'\n' + ending;
        // The torque part goes together with its separating dot, and the power figures stay alone
        // on the line.
        QTest::newRow("no tuned torque") << "no tuned torque" << false << subject
                                         << lines({"Bonjour Jean Dupont,", "", done, "", "Puissance : 150 → 190 ch",
                                                sheet})
                + u'\n' + ending;
        // A stock power of 0 counts as not known and removes the whole line, torque included,
        // although both torque values are still there.
        QTest::newRow("stock power 0") << "stock 0" << false << subject
                                       << lines({"Bonjour Jean Dupont,", "", done, "", sheet}) + u'\n' + ending;
        // Without a vehicle there is no client to greet and there are no stock figures to compare,
        // so the name and the figures both go. The job's services are still listed.
        QTest::newRow("no vehicle")
            << "no vehicle" << false << "Votre véhicule est prêt — rapport d’intervention"
            << lines({"Bonjour,", "",
                   "L’intervention sur votre véhicule est terminée (Reprogrammation moteur · Stage 1).", "", sheet})
                + u'\n' + ending;
    }

    void jobReport()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, withCurve);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const JobScene scene = job(fixture != u"no vehicle");
        if (fixture == u"no tuned torque")
            scene.job->setTunedNm(std::nullopt);
        // The vehicle is touched only in this fixture, which keeps it; the scene without one must
        // not reach this line.
        if (fixture == u"stock 0")
            scene.vehicle->setStockHP(0);
        // The signature is always the settings' seller, never a document's.
        const auto text = MailTemplates::jobReport(*scene.job, withCurve, *settings());
        QCOMPARE(text.subject, subject);
        QCOMPARE(text.body, body);
    }

    void powerCurve_data()
    {
        QTest::addColumn<bool>("withVehicle");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("vehicle")
            << true << "Courbe de puissance — Volkswagen Golf"
            << lines({"Bonjour Jean Dupont,", "",
                   "Veuillez trouver ci-joint la courbe de puissance de votre Volkswagen Golf avant "
                   "et après reprogrammation (Reprogrammation moteur · Stage 1).",
                   "", "Bonne route !", "", signature});
        // The replacement words stay in lower case here because they follow the dash, whereas the
        // job report's subject starts with them and uses a capital.
        QTest::newRow("no vehicle")
            << false << "Courbe de puissance — votre véhicule"
            << lines({"Bonjour,", "",
                   "Veuillez trouver ci-joint la courbe de puissance de votre véhicule avant et "
                   "après reprogrammation (Reprogrammation moteur · Stage 1).",
                   "", "Bonne route !", "", signature});
    }

    void powerCurve()
    {
        QFETCH(bool, withVehicle);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const JobScene scene = job(withVehicle);
        // The template takes no curve flag and writes its text even without a vehicle. Whether
        // there is a curve to send is decided earlier, in MailDrafts::powerCurve, which returns an
        // empty value when there is none.
        const auto text = MailTemplates::powerCurve(*scene.job, *settings());
        QCOMPARE(text.subject, subject);
        QCOMPARE(text.body, body);
    }

    void quickMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("message");
        // Quick messages are a single line and greet by first name only, where the mails use the
        // full name. The seller's label follows a dash instead of a closing formula.
        QTest::newRow("ready") << "ready"
                               << "complete"
                               << "Bonjour Jean, votre Volkswagen Golf est prêt ! Vous pouvez venir le récupérer quand "
                                  "vous le souhaitez. — Garage Dupont SRL";
        QTest::newRow("reminder")
            << "reminder"
            << "complete"
            << "Bonjour Jean, petit rappel : rendez-vous le 5 mars 2026, 00:30 pour votre "
               "Volkswagen Golf (Reprogrammation moteur · Stage 1). À bientôt ! — Garage Dupont SRL";
        QTest::newRow("confirm") << "confirm"
                                 << "complete"
                                 << "Bonjour Jean, votre rendez-vous du 5 mars 2026, 00:30 pour votre Volkswagen Golf "
                                    "(Reprogrammation moteur · Stage 1) est confirmé. — Garage Dupont SRL";
        // Kinds are matched with their exact case, so Ready is not ready. An unmatched kind leaves
        // just the greeting and the signature.
        QTest::newRow("unknown kind") << "Ready"
                                      << "complete"
                                      << "Bonjour Jean, — Garage Dupont SRL";
        // The client's last name does not stand in for a missing first name: the greeting simply
        // stays bare. The client's first name is blank here, so the Jean Dupont at the end is the
        // seller's own name, used because the company was cleared.
        QTest::newRow("last name only, signed by name")
            << "ready"
            << "last name only"
            << "Bonjour, votre Volkswagen Golf est prêt ! Vous pouvez venir le récupérer quand vous le souhaitez. — "
               "Jean Dupont";
        // An empty seller is signed with a fixed phrase, unlike in the mails, where the label is
        // just left out.
        QTest::newRow("no vehicle, nobody to sign")
            << "confirm"
            << "no vehicle"
            << "Bonjour, votre rendez-vous du 5 mars 2026, 00:30 pour votre véhicule (Reprogrammation moteur · Stage "
               "1) est confirmé. — votre préparateur";
    }

    void quickMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, message);
        const JobScene scene = job(fixture != u"no vehicle");
        PartyInfo seller = workshop();
        if (fixture == u"last name only") {
            scene.client->setFirstName(QString());
            seller.company.clear();
        }
        // This fixture serves two cases at once: a scene without a vehicle and settings whose
        // seller has neither company nor name.
        if (fixture == u"no vehicle")
            seller = PartyInfo();
        QCOMPARE(MailTemplates::quickMessage(*scene.job, kind, *settings(seller)), message);
    }
};

// Only strings are built here, so a core application object is enough and the tests can run
// without a display.
QTEST_GUILESS_MAIN(TestMailTemplates)
#include "tst_MailTemplates.moc"
