/*
 * Drives the sheet that sends a document by e-mail, either through the fake server or by handing
 * the message to a fake desktop mail program. A Harness holds the session, the library, the PDF
 * and the fakes, and records each completion of a draft: true for the server, false for the
 * hand-off. Tests set the seller and sign in, inject a fault if needed, then build the sheet and
 * press its buttons. They compare what the server or the mail program received with what the sheet
 * shows. Across them runs one rule: a draft is completed once at most, and not at all by a
 * failure.
 */
#include "AccountFixture.h"
#include "Await.h"
#include "FakeMailHandOff.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "TempLibrary.h"

#include "account/AuthStore.h"
#include "billing/BillingService.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "mail/SendMailSheet.h"
#include "model/BillingSettings.h"
#include "platform/PlatformWords.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Compared byte for byte after the base64 of the request and after a save to disk. Its 36 bytes
// also supply the size shown beside the attachment.
const QByteArray pdfBytes = QByteArrayLiteral("%PDF-1.4\n% a small attachment\n%%EOF\n");

// Fills in the three fields these tests depend on; the rest of the party keeps its defaults.
PartyInfo seller(const QString& company, const QString& name, const QString& email)
{
    PartyInfo party;
    party.company = company;
    party.name = name;
    party.email = email;
    return party;
}

// A session on the fake server (or none), a library with its billing settings, a desktop mail program that
// remembers, and a PDF to attach.
struct Harness {
    // The session is built on the fixture, and the draft's callback and the sheet's services point
    // into this object. A Harness must therefore outlive its sheets and the sends still under way,
    // so the tests declare it first.
    AccountFixture f;
    AuthStore auth{f.api(), &f.secrets, &f.settings};
    TempLibrary library;
    FakeMailHandOff handOff;
    FakePanels panels;
    FakeWorkspace workspace;
    QTemporaryDir files;
    QString pdf;
    QList<bool> sent; // every call of the draft's completion
    qint64 accountId = 0;

    Harness()
    {
        // The long dash and the spaces in the name have to survive the request, the list of
        // attachments and the name suggested when saving. The temporary directory removes the file
        // with the harness.
        pdf = QDir(files.path()).filePath(QStringLiteral("F-1 — Marie Lambert.pdf"));
        QFile file(pdf);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdfBytes);
        setSeller(seller(
            QStringLiteral("Garage Dupont SRL"), QStringLiteral("Jean Dupont"), QStringLiteral("atelier@dupont.be")));
    }

    // Signs in by restoring a stored token, not by a login. The company is set before the restore,
    // so the session reads it with the account. Without this call accountId stays 0 and there is
    // no account to look into.
    void signIn(const QString& company = QStringLiteral("Garage Durand"))
    {
        f.secrets.set(QStringLiteral("token"), f.signedInAccount(&accountId));
        f.server.account(accountId)->company = company;
        Await::done(auth.restore());
        QCOMPARE(auth.phase(), AuthStore::Phase::signedIn);
        // Forgets the requests made by the restore, so a test that counts requests sees those of
        // the sheet alone.
        f.server.clearLog();
    }

    // Replaces the seller set in the constructor. The tests call it before building the sheet,
    // whose sender notice and copy option come from these settings.
    void setSeller(const PartyInfo& party) { BillingService::currentSettings(library.context())->setSeller(party); }

    // The body has line breaks, an accent and an ampersand, so a wrong encoding or escaping would
    // show in the comparison with the request.
    MailDraft draft(const QString& to = QStringLiteral("marie@example.be"))
    {
        MailDraft result;
        result.to = to;
        result.subject = QStringLiteral("Facture F-1 — Garage Dupont SRL");
        result.body = QStringLiteral("Bonjour Marie Lambert,\n\nVeuillez trouver ci-joint notre facture & co.");
        result.attachments = {pdf};
        // Appends instead of setting a flag, so a second completion shows as a second entry and
        // the tests can tell who completed the draft first.
        result.onSent = [this](bool byServer) { sent.append(byServer); };
        return result;
    }

    // Returns the sheet already shown. The services are pointers to members of the harness, and
    // the sheet is owned by the caller, which lets a test destroy it in the middle of a send.
    std::unique_ptr<SendMailSheet> sheet(MailDraft mail)
    {
        auto result = std::make_unique<SendMailSheet>(std::move(mail),
            SendMailSheet::Services{&auth, &f.secrets, &library.context(), &handOff, &panels, &workspace});
        result->show();
        return result;
    }

    // Needs signIn first, since it looks up the account by the id stored there.
    QList<QJsonObject> mails() { return f.server.account(accountId)->mails; }
};

// Stops the whole run when the name is unknown, so callers may use the result without a null
// check. Hidden widgets are found too, which the visibility checks need.
template <typename T> T* child(QWidget& sheet, const QString& name)
{
    auto* widget = sheet.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Asks whether the widget would be seen with the sheet open, so the answer does not depend on the
// state of the window itself.
bool shown(QWidget& sheet, QWidget* widget)
{
    return widget->isVisibleTo(&sheet);
}

} // namespace

// The slots share no members; a fresh Harness in each test keeps one test's mails, faults and
// settings away from the next.
class TestSendMailSheet : public QObject {
    Q_OBJECT

private slots:
    // Loads fonts and style once, before a sheet is laid out; if the fonts fail to load, the tests
    // are not run.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The rows walk down the choice of sender name: the seller's company, then the seller's name,
    // then the user's company, then nothing. The reply address is the seller's, or the user's when
    // the seller has none.
    void theRequestFollowsTheSellerAndTheUser_data()
    {
        QTest::addColumn<PartyInfo>("seller");
        QTest::addColumn<QString>("userCompany");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QJsonObject>("expected"); // every key but the attachments
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("toggleEnabled");

        const QJsonObject common{{"to", "marie@example.be"}, {"subject", "Facture F-1 — Garage Dupont SRL"},
            {"body", "Bonjour Marie Lambert,\n\nVeuillez trouver ci-joint notre facture & co."}};
        // Copies the common keys and adds those of the row, so an expectation lists just what
        // differs. The common object is captured by reference, which is fine because the lambda is
        // used inside this function alone.
        auto with = [&common](std::initializer_list<QPair<QString, QJsonValue>> more) {
            QJsonObject result = common;
            for (const auto& [key, value] : more)
                result.insert(key, value);
            return result;
        };
        QTest::newRow("seller with company and address, copy on")
            << seller("Garage Dupont SRL", "Jean Dupont", "atelier@dupont.be") << "Garage Durand" << true
            << with(
                   {{"cc", "atelier@dupont.be"}, {"replyTo", "atelier@dupont.be"}, {"senderName", "Garage Dupont SRL"}})
            << "L’e-mail part au nom de « Garage Dupont SRL » ; les réponses de votre client arrivent dans votre boîte "
               "(atelier@dupont.be)."
            << true;
        // With the copy switched off the "cc" key must be absent, not empty, because the whole
        // object is compared.
        QTest::newRow("copy off") << seller("Garage Dupont SRL", "Jean Dupont", "atelier@dupont.be") << "Garage Durand"
                                  << false
                                  << with({{"replyTo", "atelier@dupont.be"}, {"senderName", "Garage Dupont SRL"}})
                                  << "L’e-mail part au nom de « Garage Dupont SRL » ; les réponses de votre client "
                                     "arrivent dans votre boîte (atelier@dupont.be)."
                                  << true;
        // Without a seller address there is nobody to copy: the option is disabled though still
        // ticked, and no "cc" is sent. Replies go to the account's own address, and an empty
        // company lets the seller's name through.
        QTest::newRow("seller without address: no copy, the user's address")
            << seller("", "Jean Dupont", "") << "Garage Durand" << true
            << with({{"replyTo", "atelier@example.be"}, {"senderName", "Jean Dupont"}})
            << "L’e-mail part au nom de « Jean Dupont » ; les réponses de votre client arrivent dans votre boîte "
               "(atelier@example.be)."
            << false;
        // With seller and user both unnamed, the sender is sent as an empty string and the key
        // stays present.
        QTest::newRow("nobody named: an empty sender")
            << seller("", "", "") << "" << true << with({{"replyTo", "atelier@example.be"}, {"senderName", ""}})
            << "L’e-mail part au nom de «  » ; les réponses de votre client "
               "arrivent dans votre boîte (atelier@example.be)."
            << false;
        QTest::newRow("the user's company")
            << seller("", "", "") << "Garage Durand" << true
            << with({{"replyTo", "atelier@example.be"}, {"senderName", "Garage Durand"}})
            << "L’e-mail part au nom de « Garage Durand » ; les réponses de votre "
               "client arrivent dans votre boîte (atelier@example.be)."
            << false;
        // The line break in the company becomes a space in the request, while the notice shows the
        // company as entered. An address with a line break is dropped altogether: "replyTo" is
        // empty and "cc" is absent. The option stays enabled because the seller's address is not
        // empty.
        QTest::newRow("seller address that cannot go into a header")
            << seller("Garage\nDupont", "", "atelier@dupont.be\r\nBcc: x@y.z") << "Garage Durand" << true
            << with({{"replyTo", ""}, {"senderName", "Garage Dupont"}})
            << "L’e-mail part au nom de « Garage\nDupont » ; les réponses de votre client arrivent dans votre boîte ()."
            << true;
    }

    // Follows one successful send from the draft to the stored mail. The seller is set and the
    // user signed in before the sheet is built, since the notice and the option are checked
    // straight away.
    void theRequestFollowsTheSellerAndTheUser()
    {
        QFETCH(PartyInfo, seller);
        QFETCH(QString, userCompany);
        QFETCH(bool, copy);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, notice);
        QFETCH(bool, toggleEnabled);
        Harness h;
        h.setSeller(seller);
        h.signIn(userCompany);
        auto sheet = h.sheet(h.draft(QStringLiteral(" marie@example.be")));
        auto* toggle = child<QCheckBox>(*sheet, QStringLiteral("copyToMe"));
        QVERIFY(shown(*sheet, toggle));
        QCOMPARE(toggle->isEnabled(), toggleEnabled);
        QVERIFY(toggle->isChecked());
        QCOMPARE(child<QLabel>(*sheet, QStringLiteral("senderNotice"))->text(), notice);
        // A leading space keeps the button off; the address as typed is sent without its spaces.
        QVERIFY(!sheet->sendButton()->isEnabled());
        auto* to = child<QLineEdit>(*sheet, QStringLiteral("to"));
        // A tab at the end blocks the button just like the leading space of the draft; the button
        // comes on again as soon as the text is a plain address.
        to->setText(QStringLiteral("marie@example.be\t"));
        QVERIFY(!sheet->sendButton()->isEnabled());
        to->setText(QStringLiteral("marie@example.be"));
        QVERIFY(sheet->sendButton()->isEnabled());
        if (!copy)
            toggle->setChecked(false);

        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        // Checked right after the click, without waiting: the sheet must enter its sending state
        // at once, which also disables the button against a second press.
        QVERIFY(sheet->isSending());
        QCOMPARE(sheet->sendButton()->text(), QStringLiteral("Envoi…"));
        QVERIFY(!sheet->sendButton()->isEnabled());
        QTRY_COMPARE(h.sent, QList<bool>{true});
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QVERIFY(!sheet->isVisible());

        QCOMPARE(h.mails().size(), 1);
        QJsonObject request = h.mails().first();
        // take() removes the attachments from the request, so the remaining keys can be compared
        // as a whole and one key too many fails as surely as a missing one.
        const QJsonArray attachments = request.take(QStringLiteral("attachments")).toArray();
        QCOMPARE(request, expected);
        QCOMPARE(attachments.size(), 1);
        const QJsonObject file = attachments.first().toObject();
        // QJsonObject returns its keys sorted, so the expected list is in alphabetical order
        // whatever order they were written in.
        QCOMPARE(file.keys(), (QStringList{"contentBase64", "contentType", "filename"}));
        QCOMPARE(file.value("filename").toString(), QStringLiteral("F-1 — Marie Lambert.pdf"));
        QCOMPARE(file.value("contentType").toString(), QStringLiteral("application/pdf"));
        QCOMPARE(QByteArray::fromBase64(file.value("contentBase64").toString().toLatin1()), pdfBytes);
        QCOMPARE(h.f.server.requests("POST", "/api/app/mail").size(), 1);
    }

    // The last column is the number of requests that must reach the server: 0 when the sheet stops
    // before sending, 1 when the server answers. The messages come from the server when it gives
    // one, otherwise from the application.
    void failuresKeepTheSheetOpen_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("no token") << "no token"
                                  << "Session expirée, reconnectez-vous." << 0;
        QTest::newRow("401") << "401"
                             << "Jeton refusé." << 1;
        QTest::newRow("403 unverified") << "403"
                                        << "Confirmez votre adresse e-mail." << 1;
        QTest::newRow("422") << "422"
                             << "Adresse du destinataire invalide." << 1;
        QTest::newRow("500 without body") << "500"
                                          << "Erreur du serveur (500)." << 1;
        // The value -1 leaves the number open: a dropped connection may be tried more than once,
        // so the test asks for at least one request.
        QTest::newRow("dropped connection") << "drop"
                                            << "Serveur injoignable. Vérifiez votre connexion internet." << -1;
        QTest::newRow("not JSON") << "html"
                                  << "Réponse inattendue du serveur." << 1;
        QTest::newRow("sent: false") << "not sent"
                                     << "Le serveur n’a pas envoyé l’e-mail. Réessayez plus tard." << 1;
        // The file name is set between no-break spaces inside the quotation marks; ordinary spaces
        // would make the comparison fail.
        QTest::newRow("unreadable attachment") << "unreadable"
                                               << "Impossible de lire le fichier «\u00A0manquant.pdf\u00A0»." << 0;
        QTest::newRow("subject with a line break")
            << "subject"
            << "L’objet ne peut contenir ni saut de ligne ni caractère de contrôle." << 0;
    }

    // Produces one failure per row, then checks what they have in common: the message is visible,
    // the texts are as before, the button works again and the draft is not completed.
    void failuresKeepTheSheetOpen()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(int, requests);
        Harness h;
        h.signIn();
        MailDraft draft = h.draft();
        // The faults are set up after signing in, so the session is good and the send button is
        // enabled in all rows. Even without its token the session counts as signed in, and the
        // failure comes from the send itself.
        const QString path = QStringLiteral("/api/app/mail");
        if (failure == u"no token")
            Await::done(h.f.secrets.remove(QStringLiteral("token")));
        else if (failure == u"401")
            h.f.server.inject("POST", path, FakeServer::Fault::answer(FakeServer::Reply::error(401, "Jeton refusé.")));
        else if (failure == u"403")
            h.f.server.inject("POST", path,
                FakeServer::Fault::answer(
                    FakeServer::Reply::error(403, "Confirmez votre adresse e-mail.", "email_not_verified")));
        else if (failure == u"422")
            h.f.server.inject("POST", path,
                FakeServer::Fault::answer(FakeServer::Reply::error(
                    422, "Adresse du destinataire invalide.", {}, {{"to", "Adresse invalide."}})));
        else if (failure == u"500")
            h.f.server.inject("POST", path, FakeServer::Fault::status(500));
        else if (failure == u"drop")
            h.f.server.inject("POST", path, FakeServer::Fault::drop(), -1);
        else if (failure == u"html")
            h.f.server.inject("POST", path, FakeServer::Fault::status(200, "<html>oui</html>", "text/html"));
        else if (failure == u"not sent")
            h.f.server.account(h.accountId)->mailSent = false;
        else if (failure == u"unreadable")
            draft.attachments.append(QDir(h.files.path()).filePath(QStringLiteral("manquant.pdf")));
        else if (failure == u"subject")
            draft.subject = QStringLiteral("Facture F-1\nBcc: tous@example.be");
        // Kept apart from the sheet's own draft, to compare the fields after the failure. In the
        // "subject" row this includes the line break, which the field must neither drop nor
        // replace.
        const MailDraft original = draft;
        auto sheet = h.sheet(draft);
        QVERIFY(sheet->sendButton()->isEnabled());
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        // Covers both kinds of failure: one found before the request may be over already, while
        // one from the server needs the event loop.
        QTRY_VERIFY(!sheet->isSending());

        QCOMPARE(sheet->errorMessage(), std::optional(message));
        auto* line = child<QLabel>(*sheet, QStringLiteral("errorMessage"));
        QCOMPARE(line->text(), message);
        QVERIFY(shown(*sheet, line));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->sendButton()->text(), QStringLiteral("Envoyer"));
        // The button is back with its first label, so the user can try again without closing the
        // sheet; aRetrySendsTheEditedTexts relies on this.
        QVERIFY(sheet->sendButton()->isEnabled());
        QCOMPARE(child<QLineEdit>(*sheet, QStringLiteral("to"))->text(), original.to);
        QCOMPARE(child<QLineEdit>(*sheet, QStringLiteral("subject"))->text(), original.subject);
        QCOMPARE(child<QPlainTextEdit>(*sheet, QStringLiteral("body"))->toPlainText(), original.body);
        QCOMPARE(h.sent, QList<bool>());
        // The fake server keeps what it received, even what it says it did not send.
        QCOMPARE(h.mails().size(), failure == u"not sent" ? 1 : 0);
        // Counted at the server, so a check that stopped the send too late would show up here even
        // though the message is right.
        const qsizetype arrived = h.f.server.requests("POST", path).size();
        if (requests >= 0)
            QCOMPARE(arrived, requests);
        else
            QVERIFY(arrived >= 1);
    }

    // After a failure, the same button retries with the texts as they are now.
    void aRetrySendsTheEditedTexts()
    {
        Harness h;
        h.signIn();
        // The fault is used up by the first send, so the second one reaches the normal answer.
        h.f.server.inject("POST", "/api/app/mail", FakeServer::Fault::status(500));
        auto sheet = h.sheet(h.draft());
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet->errorMessage().has_value());
        auto* subject = child<QLineEdit>(*sheet, QStringLiteral("subject"));
        subject->setText(QStringLiteral("Votre facture"));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QVERIFY(!sheet->errorMessage()); // cleared when a new send starts
        QTRY_COMPARE(h.sent, QList<bool>{true});
        // One mail after two sends: the failed one was not stored, and the one that arrived has
        // the subject edited in between.
        QCOMPARE(h.mails().size(), 1);
        QCOMPARE(h.mails().first().value("subject").toString(), QStringLiteral("Votre facture"));
    }

    // Most rows spoil a valid address in one place, so a failing row points to the rule that
    // broke.
    void theSendButtonNeedsOneAddress_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("leading space") << " a@b.c" << false;
        QTest::newRow("no dot after @") << "a@b" << false;
        QTest::newRow("two @") << "a@@b.c" << false;
        // A case of its own because in many pattern languages "$" also matches just before a final
        // line feed, so a check that looks strict can let this text through.
        QTest::newRow("final line feed") << "a@b.c\n" << false;
        QTest::newRow("final line separator") << "client@example.be\u2028" << false;
        QTest::newRow("paragraph separator inside") << "client@exam\u2029ple.be" << false;
        QTest::newRow("no-break space") << "client@example.be\u00A0" << false;
        // The escape ends after 07 because "m" is not a hexadecimal digit, so the text holds one
        // control character followed by "mple".
        QTest::newRow("control character") << "client@exa\x07mple.be" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("valid") << "a@b.c" << true;
    }

    // Tries the keyboard as well as the button state. For a refused address the sheet must not
    // start sending, complete the draft or send a request; for the valid one each of the three
    // happens.
    void theSendButtonNeedsOneAddress()
    {
        QFETCH(QString, to);
        QFETCH(bool, enabled);
        Harness h;
        h.signIn();
        auto sheet = h.sheet(h.draft(to));
        QCOMPARE(sheet->sendButton()->isEnabled(), enabled);
        // Return presses the send button only when it can be pressed.
        QTest::keyClick(child<QLineEdit>(*sheet, QStringLiteral("to")), Qt::Key_Return);
        QCOMPARE(sheet->isSending(), enabled);
        QTRY_COMPARE(h.sent.size(), enabled ? 1 : 0);
        QCOMPARE(h.f.server.requests("POST", "/api/app/mail").size(), enabled ? 1 : 0);
    }

    // Four ways to be without the server: a local session, a session restored with the server out
    // of reach, a sign-out under an open sheet, and no session object at all.
    void withoutTheServerOnlyTheHandOffRemains_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("local mode") << "local";
        QTest::newRow("offline") << "offline";
        QTest::newRow("signed out while open") << "later";
        QTest::newRow("no session at all") << "none";
    }

    // However the server is lost, the sheet must end up the same: send button, copy option and
    // sender notice hidden, cancel and hand-off left. The rows differ in the preparation and share
    // the checks.
    void withoutTheServerOnlyTheHandOffRemains()
    {
        QFETCH(QString, session);
        Harness h;
        if (session == u"local") {
            h.auth.startLocal();
        } else if (session == u"offline" || session == u"later") {
            h.signIn();
        }
        // Signs in normally first, then points the client at an address that refuses connections
        // and restores again. The stored session survives but is marked offline, which is verified
        // before the sheet is built.
        if (session == u"offline") {
            h.f.settings.setValue(APIClient::serverKey, refusedAddress());
            Await::done(h.auth.restore());
            QVERIFY(h.auth.offline());
        }
        std::unique_ptr<SendMailSheet> sheet;
        if (session == u"none") {
            // The session and the secrets are null, and the last two services are left out, so the
            // sheet must open without them.
            sheet = std::make_unique<SendMailSheet>(
                h.draft(), SendMailSheet::Services{nullptr, nullptr, &h.library.context(), &h.handOff});
            sheet->show();
        } else {
            sheet = h.sheet(h.draft());
        }
        if (session == u"later") {
            // Makes sure the button was there before the sign-out, otherwise finding it hidden
            // later would prove nothing. The library is closed while the sheet is still open, so
            // the sheet has to cope with losing its settings.
            QVERIFY(shown(*sheet, sheet->sendButton()));
            h.library.close(); // a sign-out closes the library first
            Await::done(h.auth.clearSession());
        }
        QVERIFY(!sheet->isOnline());
        QVERIFY(!shown(*sheet, child<QCheckBox>(*sheet, QStringLiteral("copyToMe"))));
        QVERIFY(!shown(*sheet, child<QLabel>(*sheet, QStringLiteral("senderNotice"))));
        QVERIFY(!shown(*sheet, sheet->sendButton()));
        QVERIFY(shown(*sheet, sheet->cancelButton()));
        QVERIFY(shown(*sheet, sheet->handOffButton()));
        // The label is taken from PlatformWords instead of being written out, so the test does not
        // fix the wording of one platform.
        QCOMPARE(sheet->handOffButton()->text(), PlatformWords::text(PlatformWords::Word::openInMail));
        // Return does not send behind the user's back.
        QTest::keyClick(child<QLineEdit>(*sheet, QStringLiteral("to")), Qt::Key_Return);
        QVERIFY(!sheet->isSending());
        QVERIFY(sheet->isVisible());
    }

    void cancellingDuringASendStillCompletesTheDraftOnce()
    {
        Harness h;
        h.signIn();
        // The held answer keeps the send under way while the sheet is cancelled and then
        // destroyed. Waiting for the held request makes sure that the mail has really left.
        h.f.server.inject("POST", "/api/app/mail", FakeServer::Fault::hold());
        auto sheet = h.sheet(h.draft());
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(h.f.server.heldCount(), 1);
        QVERIFY(sheet->cancelButton()->isEnabled());
        QVERIFY(sheet->handOffButton()->isEnabled());
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QVERIFY(!sheet->isVisible());
        // Destroys the sheet before the answer arrives, so the completion below cannot come from
        // it: what finishes the send has to live on its own and hold the draft's callback.
        sheet.reset();
        QCOMPARE(h.sent, QList<bool>());
        h.f.server.releaseHeld();
        QTRY_COMPARE(h.sent, QList<bool>{true});
        // The extra wait catches a second completion arriving late; the comparison before it would
        // stop at the first.
        QTest::qWait(50);
        QCOMPARE(h.sent, QList<bool>{true});
        QCOMPARE(h.mails().size(), 1);
    }

    // A hand-off while the server send is on its way: the draft is completed by the first of the two only.
    void theDraftIsCompletedOnceWhateverSendsIt()
    {
        Harness h;
        h.signIn();
        h.f.server.inject("POST", "/api/app/mail", FakeServer::Fault::hold());
        auto sheet = h.sheet(h.draft());
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(h.f.server.heldCount(), 1);
        // The hand-off is finished within the click, so the draft is completed with false while
        // the server's answer is still held.
        QTest::mouseClick(sheet->handOffButton(), Qt::LeftButton);
        QCOMPARE(h.sent, QList<bool>{false});
        h.f.server.releaseHeld();
        // The server's mail still arrives, since the hand-off does not recall it. The list must
        // stay at the single false, although a second success follows.
        QTRY_COMPARE(h.mails().size(), 1);
        QTest::qWait(50);
        QCOMPARE(h.sent, QList<bool>{false});
    }

    // Separates what is left out from what is refused. An incomplete address still opens the mail
    // program, with an empty recipient for the user to fill in; control characters and line breaks
    // stop the hand-off with a message.
    void theHandOff_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("recipient"); // what the mail program gets
        QTest::addColumn<QString>("message"); // empty: the sheet closes
        QTest::newRow("valid address") << "marie@example.be"
                                       << "Facture F-1" << true << "marie@example.be"
                                       << "";
        QTest::newRow("no dot: no recipient") << "marie@example"
                                              << "Facture F-1" << true << ""
                                              << "";
        QTest::newRow("subject with a line break")
            << "marie@example.be"
            << "Facture\r\nBcc: x@y.z" << true << ""
            << "L’objet ne peut contenir ni saut de ligne ni caractère de contrôle.";
        QTest::newRow("recipient with a control character")
            << "marie@example.be\u0001"
            << "Facture F-1" << true << ""
            << "L’adresse du destinataire contient un caractère non autorisé.";
        // The inputs are good here and the refusal comes from the program itself, so the text is
        // the platform's own.
        QTest::newRow("the mail program does not take it")
            << "marie@example.be"
            << "Facture F-1" << false << "" << PlatformWords::text(PlatformWords::Word::mailRefused);
    }

    // Works without signing in, as the hand-off needs no session. The rows with a message end
    // early, after checking that nothing was composed and that the sheet and the draft are still
    // open.
    void theHandOff()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(bool, available);
        QFETCH(QString, recipient);
        QFETCH(QString, message);
        Harness h;
        h.handOff.available = available;
        MailDraft draft = h.draft(to);
        draft.subject = subject;
        auto sheet = h.sheet(draft);
        QTest::mouseClick(sheet->handOffButton(), Qt::LeftButton);
        if (!message.isEmpty()) {
            QCOMPARE(sheet->errorMessage(), std::optional(message));
            QVERIFY(sheet->isVisible());
            QCOMPARE(h.sent, QList<bool>());
            QCOMPARE(h.handOff.composed.size(), 0);
            return;
        }
        QCOMPARE(h.handOff.composed.size(), 1);
        const FakeMailHandOff::Message& composed = h.handOff.composed.first();
        QCOMPARE(composed.to, recipient);
        QCOMPARE(composed.subject, subject);
        QCOMPARE(composed.body, draft.body);
        // The attachment is handed over as the path of the file, not as its contents, unlike in
        // the request to the server.
        QCOMPARE(composed.attachments, QStringList{h.pdf});
        QCOMPARE(h.sent, QList<bool>{false});
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
    }

    // A message the mail program did not take leaves the other ways: the PDF saved where the user chooses, the
    // address copied; the draft stays unsent.
    void theOtherWaysAfterARefusedHandOff_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("copyOffered");
        QTest::newRow("an address") << "marie@example.be" << true;
        QTest::newRow("no address to copy") << "marie@example" << false;
    }

    // Follows the user after a refusal: the other ways appear, the address is copied if it is
    // usable, the PDF is saved, and a second hand-off succeeds. Copying and saving do not count as
    // sending, so the list stays empty until the end.
    void theOtherWaysAfterARefusedHandOff()
    {
        QFETCH(QString, to);
        QFETCH(bool, copyOffered);
        Harness h;
        h.handOff.available = false;
        auto sheet = h.sheet(h.draft(to));
        auto* otherWays = child<QWidget>(*sheet, QStringLiteral("otherWays"));
        // Checked before the first press, so the group is known to be opened by the refusal and
        // not to be there from the start.
        QVERIFY(!shown(*sheet, otherWays));
        QTest::mouseClick(sheet->handOffButton(), Qt::LeftButton);
        QCOMPARE(sheet->errorMessage(), std::optional(PlatformWords::text(PlatformWords::Word::mailRefused)));
        QVERIFY(shown(*sheet, otherWays));
        QVERIFY(sheet->isVisible());
        QCOMPARE(h.sent, QList<bool>());

        auto* copy = child<QPushButton>(*sheet, QStringLiteral("copyAddress"));
        // "marie@example" has no dot after the @, so it is not offered for copying, while saving
        // stays possible.
        QCOMPARE(shown(*sheet, copy), copyOffered);
        if (copyOffered) {
            QTest::mouseClick(copy, Qt::LeftButton);
            QCOMPARE(h.workspace.clipboard, QStringList{to});
            QCOMPARE(copy->text(), QStringLiteral("Adresse copiée"));
        }

        auto* save = child<QPushButton>(*sheet, QStringLiteral("saveAttachments"));
        QVERIFY(shown(*sheet, save));
        QCOMPARE(save->text(), QStringLiteral("Enregistrer le PDF…"));
        const QString target = QDir(h.files.path()).filePath(QStringLiteral("copie.pdf"));
        // The answer is prepared before the click because the fake panel has to have it when the
        // sheet asks. Saving may finish later, hence the polling for the file.
        h.panels.answerSave(target);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(target));
        QCOMPARE(h.panels.saveRequests().size(), 1);
        QCOMPARE(h.panels.saveRequests().first().suggestedName, QStringLiteral("F-1 — Marie Lambert.pdf"));
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), pdfBytes);
        QCOMPARE(h.sent, QList<bool>());

        // Taken on a second try, the message completes the draft.
        h.handOff.available = true;
        QTest::mouseClick(sheet->handOffButton(), Qt::LeftButton);
        // One entry after two attempts: the refused one left no trace in the list.
        QCOMPARE(h.sent, QList<bool>{false});
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
    }

    // Needs no session: the option for the copy is hidden then, but its text is already filled
    // with the seller's address, and child() finds it all the same.
    void theSheetShowsTheAttachmentsAndTheTitles()
    {
        Harness h;
        MailDraft draft = h.draft();
        // A file that does not exist is listed with a size of 0 instead of being left out. The
        // failure comes at sending, as the "unreadable" row above shows.
        draft.attachments.append(QDir(h.files.path()).filePath(QStringLiteral("manquant.pdf")));
        auto sheet = h.sheet(draft);
        QCOMPARE(sheet->size(), QSize(640, 720));
        QCOMPARE(sheet->headerTitle(), QStringLiteral("ENVOYER"));
        QStringList rows;
        for (auto* label : sheet->findChildren<QLabel*>(QStringLiteral("attachmentText")))
            rows.append(label->text());
        // The first row reads "36 octets" and the second "0 octet", because French uses the
        // singular for zero. A no-break space keeps the number and the unit together.
        QCOMPARE(rows,
            (QStringList{QStringLiteral("F-1 — Marie Lambert.pdf · %1\u00A0octets").arg(pdfBytes.size()),
                QStringLiteral("manquant.pdf · 0\u00A0octet")}));
        QCOMPARE(child<QCheckBox>(*sheet, QStringLiteral("copyToMe"))->text(),
            QStringLiteral("M’envoyer une copie (atelier@dupont.be)"));
    }
};

QTEST_MAIN(TestSendMailSheet)
#include "tst_SendMailSheet.moc"
