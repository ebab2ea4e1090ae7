/*
 * Runs the quote link sheet, the agenda subscription sheet and the link row they share against a
 * fake server, and checks what they show, copy, open and request. A Links object supplies the
 * server, the stored token and a recording desktop; a test prepares the account or injects a fault
 * first, then builds the sheet and presents it. Loads finish in the event loop, so results are
 * polled with the QTRY macros, while the absence of an effect is checked after a fixed wait. The
 * theme is shared by the whole process, so Links resets it each time. Pictures of sheets and codes
 * are left in the test output directory.
 */
#include "../../core/sync/SyncFixture.h"
#include "FakeWorkspace.h"
#include "QRDecoder.h"
#include "TestPaths.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/ProgressSpinner.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/LinkRow.h"
#include "links/QuoteLinkSheet.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using Fault = FakeServer::Fault;
using Reply = FakeServer::Reply;

namespace {

// The two agenda paths serve both to inject faults or replace a route and to count requests, so a
// path that differs from the one the sheets call would make the "nothing sent" checks pass for the
// wrong reason.
const QString agendaPath = QStringLiteral("/api/app/agenda");
const QString renewPath = QStringLiteral("/api/app/agenda/renew");

// A signed-in machine of the account: its store and engine, the session, its token and a desktop that records.
struct Links {
    // The server comes first because the side and the session are built from it. Members are
    // destroyed in reverse order, so both go before the fixture they point into.
    SyncServer s;
    std::unique_ptr<SyncSide> side = s.side();
    AuthStore auth{s.fixture.api(), &s.fixture.secrets, &s.fixture.settings};
    FakeWorkspace workspace;

    // The token is stored before a sheet can exist, so a sheet finds it from the start. Accent and
    // mood are reset because Theme::source() outlives the test: theFrameFollowsTheMood ends in
    // "foret", and its own first comparison expects "noir".
    Links()
    {
        s.fixture.secrets.set(Keychain::tokenAccount, s.token);
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
    }

    // Gathers plain pointers to members of this object, so a sheet built from the result must not
    // be used after its Links is gone. The tests declare Links first for that reason.
    AppServices environment()
    {
        AppServices environment;
        environment.auth = &auth;
        environment.settings = &s.fixture.settings;
        environment.secrets = &s.fixture.secrets;
        environment.workspace = &workspace;
        return environment;
    }
    FakeServer& server() { return s.server(); }

    // Adds an issued quote to the side's local store; nothing here tells the server about it.
    // Passing std::nullopt gives a quote without a number, while the default number is the one
    // quoteStates expects in the title.
    std::shared_ptr<BillingDocument> quote(const std::optional<QString>& number = QStringLiteral("D-2026-0012"))
    {
        auto quote = side->add(std::make_shared<BillingDocument>(DocumentKind::quote));
        quote->setStatus(DocumentStatus::issued);
        quote->setNumber(number);
        return quote;
    }
    QString quotePage(const BillingDocument& quote)
    {
        return server().baseUrl() + QStringLiteral("/devis/") + quote.uuid();
    }
};

// By default QVERIFY leaves with a plain return, so this helper has to be void, and a window that
// never appears is recorded as a failure without stopping the calling test.
template <typename Sheet> void present(Sheet& sheet)
{
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
}

// Searches in two steps because the inner label has the same name in the different notices, and
// only the outer widget's name tells them apart. Null means that the notice is not there, which
// quoteStates uses as a result of its own.
QLabel* noticeText(const QWidget& sheet, const QString& name)
{
    const auto* notice = sheet.findChild<QWidget*>(name);
    return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeText")) : nullptr;
}

// Every text of the sheet lies inside it, and a wrapping one has all the lines it needs.
bool showsEverything(const QWidget& sheet)
{
    // Labels hidden inside the sheet are skipped. The others are mapped to sheet coordinates: in a
    // sheet 300 high, a label at y 280 with a height of 40 would end at 320 and count as cut.
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&sheet))
            continue;
        const QRect box(label->mapTo(&sheet, QPoint(0, 0)), label->size());
        // A wrapping label given 20 pixels where its width calls for 40 is inside the sheet but
        // loses a line, hence this second test. A label that does not wrap is judged by its
        // position alone.
        const bool whole = !label->wordWrap() || label->height() >= label->heightForWidth(label->width());
        if (!sheet.rect().contains(box) || !whole) {
            // The callers poll this function while the layout settles, so the warning can appear
            // in the output of a run that passes in the end.
            qWarning() << "cut:" << label->text() << box << sheet.rect();
            return false;
        }
    }
    return true;
}

// WindowText is the palette role a QLabel draws its text with, so this compares the colour without
// looking at pixels blurred by antialiasing.
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// What the decoder reads in the QR code as the sheet shows it; the picture and the expected text stay in the
// test output.
QByteArray decodeShown(AgendaSubscribeSheet& sheet, const QString& name, const QString& expected)
{
    // Goes through a real picture: the code widget is rendered, saved as PNG and read back by the
    // decoder. A missing code or a file that cannot be written gives an empty array, which differs
    // from the non-empty text a caller expects.
    const QString folder = TestPaths::outputDir(QStringLiteral("links"));
    const QString image = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!sheet.qrCode() || !sheet.qrCode()->grab().save(image, "PNG"))
        return {};
    // The expected text is written before decoding, so it lies beside the picture even when the
    // decoder reads nothing.
    QFile text(QDir(folder).filePath(name + QStringLiteral(".txt")));
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate) || text.write(expected.toUtf8()) < 0)
        return {};
    return QRDecoder::decode(image);
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data. The class keeps no members: a test builds its own server or desktop, so request counts
// and clipboard entries start empty.
class TestLinkSheets : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and a failure here keeps them from running. Fonts and style come
    // first because the size checks and the shortened link depend on the text metrics.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Drawn cut in its middle, copied whole; "Copié" stays, a second press copies again, a new link keeps it.
    void aLongLinkIsCopiedWhole()
    {
        FakeWorkspace workspace;
        // The address has 33 + 128 + 8 = 169 characters. In a row 420 pixels wide that leaves
        // under 2.5 pixels for each, so the text has to be shortened.
        const QString url = QStringLiteral("https://espace.example.be/agenda/")
            + QStringLiteral("0123456789abcdef").repeated(8) + QStringLiteral("/fin.ics");
        LinkRow row(url, &workspace);
        row.resize(420, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QString shown = row.shownText();
        // Finding both the scheme and the last letter of ".ics" around the ellipsis shows that the
        // cut is in the middle; a cut at the end would lose the "s".
        QVERIFY2(shown.contains(u'…') && shown.startsWith(QStringLiteral("https://")) && shown.endsWith(u's'),
            qPrintable(shown));
        QVERIFY(shown.size() < url.size());
        QCOMPARE(row.copyButton()->text(), QStringLiteral("Copier"));

        row.copyButton()->click();
        QCOMPARE(workspace.clipboard, QStringList{url});
        QVERIFY(row.copied());
        QCOMPARE(row.copyButton()->text(), QStringLiteral("Copié"));
        // The fake clipboard keeps a list instead of the latest text, so this second press has to
        // add a second entry, even though the button already says "Copié".
        row.copyButton()->click();
        QCOMPARE(workspace.clipboard, QStringList({url, url}));
        QCOMPARE(row.copyButton()->text(), QStringLiteral("Copié"));

        // The link changes while the button still says "Copié". The next press must then take the
        // new address, not one remembered from the first copy.
        row.setUrl(QStringLiteral("https://espace.example.be/agenda/nouveau"));
        QCOMPARE(row.copyButton()->text(), QStringLiteral("Copié"));
        row.copyButton()->click();
        QCOMPARE(workspace.clipboard.last(), QStringLiteral("https://espace.example.be/agenda/nouveau"));
        QVERIFY(workspace.openedUrls.isEmpty());
    }

    // "Ouvrir" goes through the one check of the server's links.
    void openGoesThroughTheCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://espace.example.be/devis/A1") << true;
        QTest::newRow("script") << QStringLiteral("javascript:alert(document.cookie)") << false;
    }
    // The row is never shown, which is enough here because click() also works on a hidden button.
    // For the script address the list of opened links must stay empty, and in both rows opening
    // must leave the clipboard alone.
    void openGoesThroughTheCheck()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        FakeWorkspace workspace;
        LinkRow row(url, &workspace);
        row.openButton()->click();
        QCOMPARE(workspace.openedUrls, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        QVERIFY(workspace.clipboard.isEmpty());
    }

    // The rows separate the states that bring a notice from those that leave the sheet without
    // one. "invoiced" and "accepted" share one text, since an invoiced quote counts as accepted
    // here.
    void quoteStates_data()
    {
        QTest::addColumn<QString>("state"); // "" for none
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("notice"); // "" for none
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("success");
        const QString accepted = QStringLiteral("Ce devis a déjà été accepté.");
        QTest::newRow("invoiced") << "invoiced" << true << accepted << "checkmark.circle.fill" << true;
        QTest::newRow("accepted") << "accepted" << true << accepted << "checkmark.circle.fill" << true;
        QTest::newRow("refused") << "refused" << true
                                 << QStringLiteral("Ce devis a été refusé : la page ne permet plus de répondre.")
                                 << "info.circle.fill" << false;
        // Differs from "accepted" by its capital alone and brings no notice: states are matched
        // with their case, and an unknown one is passed over without an error.
        QTest::newRow("Accepted") << "Accepted" << true << ""
                                  << "" << false;
        QTest::newRow("absent") << "" << true << ""
                                << "" << false;
        QTest::newRow("no number") << "" << false << ""
                                   << "" << false;
    }
    // Follows one load from spinner to link. The state is put into the account before the sheet is
    // built, because the sheet sends its request by itself and the test expects a single one.
    void quoteStates()
    {
        QFETCH(QString, state);
        QFETCH(bool, numbered);
        QFETCH(QString, notice);
        QFETCH(QString, symbol);
        QFETCH(bool, success);
        Links l;
        const auto quote = numbered ? l.quote() : l.quote(std::nullopt);
        l.s.account().quoteStates.insert(quote->uuid(), state);
        QuoteLinkSheet sheet(quote, l.environment(), l.side->engine.get());
        present(sheet);
        QCOMPARE(sheet.width(), 640);
        // Without a number the title keeps its prefix and the space after it, "DEVIS ", so the
        // missing number does not lead to a placeholder.
        QCOMPARE(sheet.findChild<SectionTitle*>()->text(),
            numbered ? QStringLiteral("DEVIS D-2026-0012") : QStringLiteral("DEVIS "));
        QCOMPARE(sheet.headerTitle(), QStringLiteral("ACCEPTATION EN LIGNE"));
        QVERIFY(sheet.findChild<ProgressSpinner*>());

        QTRY_VERIFY(sheet.info());
        QVERIFY(!sheet.findChild<ProgressSpinner*>());
        QVERIFY(sheet.linkRow());
        QCOMPARE(sheet.linkRow()->url(), l.quotePage(*quote));
        QVERIFY(sheet.findChild<QLabel*>(QStringLiteral("emailNote")));
        QTRY_VERIFY(showsEverything(sheet));
        QVERIFY(!sheet.findChild<QWidget*>(QStringLiteral("errorNotice")));
        QLabel* shown = noticeText(sheet, QStringLiteral("stateNotice"));
        // A missing notice is turned into a null QString, which compares equal to the empty text
        // in the rows, so one comparison covers both cases.
        QCOMPARE(shown ? shown->text() : QString(), notice);
        if (shown) {
            QCOMPARE(textColour(shown), success ? Theme::success() : Theme::accent());
            QCOMPARE(shown->textFormat(), Qt::PlainText);
        }
        QCOMPARE(l.server().requests("GET", QStringLiteral("/api/app/documents/%1/link").arg(quote->uuid())).size(), 1);
        // The row's name goes into the file name, for example quote-refused.png, so the rows do
        // not share one picture.
        QVERIFY(sheet.grab().save(
            QDir(TestPaths::outputDir(QStringLiteral("links")))
                .filePath(QStringLiteral("quote-") + QTest::currentDataTag() + QStringLiteral(".png")),
            "PNG"));
        // The sheet reads only: the quote is as it was.
        QCOMPARE(quote->status(), DocumentStatus::issued);
    }

    // The local mode has no engine: the connection message in the error colour, and nothing sent.
    void aQuoteInTheLocalModeAsksNothing()
    {
        Links l;
        const auto quote = l.quote();
        // The token is still stored and the server would answer, so the null engine alone is what
        // leads to the error.
        QuoteLinkSheet sheet(quote, l.environment(), nullptr);
        present(sheet);
        QTRY_VERIFY(sheet.errorMessage());
        QLabel* error = noticeText(sheet, QStringLiteral("errorNotice"));
        QVERIFY(error);
        QCOMPARE(
            error->text(), QStringLiteral("Connectez-vous à votre espace pro (et à Internet) pour obtenir le lien."));
        QCOMPARE(textColour(error), Theme::linkError());
        QVERIFY(!sheet.linkRow());
        QVERIFY(!sheet.findChild<ProgressSpinner*>());
        QVERIFY(l.server().requests().isEmpty());
    }

    // Refused at first, pushed by the run, then shown without an error; a server message is plain text.
    void aQuotePushedByTheRunIsShown()
    {
        Links l;
        // Unlike in quoteStates, no state is entered in the account for this quote, so the server
        // has to learn of it from the engine before it can give a link.
        const auto quote = l.quote();
        QuoteLinkSheet sheet(quote, l.environment(), l.side->engine.get());
        present(sheet);
        QTRY_VERIFY(sheet.info());
        QVERIFY(!sheet.errorMessage());
        QCOMPARE(sheet.linkRow()->url(), l.quotePage(*quote));

        const auto other = l.quote();
        const QString path = QStringLiteral("/api/app/documents/%1/link").arg(other->uuid());
        // The message contains tags on purpose, to show that text from the server is not
        // interpreted as markup.
        l.server().inject("GET", path, Fault::answer(Reply::error(500, QStringLiteral("<b>Panne</b>"))), 2);
        QuoteLinkSheet failing(other, l.environment(), l.side->engine.get());
        present(failing);
        QTRY_VERIFY(failing.errorMessage());
        QCOMPARE(noticeText(failing, QStringLiteral("errorNotice"))->text(), QStringLiteral("<b>Panne</b>"));
        // text() returns the source string even for a rich text label, so the comparison above
        // would pass either way; the format is what proves that the tags are displayed.
        QCOMPARE(noticeText(failing, QStringLiteral("errorNotice"))->textFormat(), Qt::PlainText);
        QVERIFY(!failing.linkRow());
    }

    // Return closes the sheet as "Terminé" does; a load still waiting then changes nothing.
    void closingDropsTheLoad()
    {
        Links l;
        const auto quote = l.quote();
        l.s.account().quoteStates.insert(quote->uuid(), QString());
        // Holding the answer freezes the load at a known point. The test waits until the server
        // holds the request, so the sheet is closed with the load really under way.
        l.server().inject("GET", QStringLiteral("/api/app/documents/%1/link").arg(quote->uuid()), Fault::hold());
        QuoteLinkSheet sheet(quote, l.environment(), l.side->engine.get());
        present(sheet);
        QTRY_COMPARE(l.server().heldCount(), 1);
        QTest::keyClick(&sheet, Qt::Key_Return);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        l.server().releaseHeld();
        // An absence cannot be polled, since the first look would already succeed. The fixed wait
        // gives the released answer time to arrive and be ignored.
        QTest::qWait(200);
        QVERIFY(!sheet.info());
        QVERIFY(!sheet.linkRow());
    }

    // Looks at a pixel close to the lower right corner, at x 637 for a width of 640, where the
    // background shows. The mood changes while the sheet is open, and the next grab must have the
    // new colour without the sheet being rebuilt.
    void theFrameFollowsTheMood()
    {
        Links l;
        l.auth.startLocal();
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        const QPoint corner(sheet.width() - 3, sheet.height() - 3);
        QCOMPARE(sheet.grab().toImage().pixelColor(corner), Theme::tones(QStringLiteral("noir")).background);
        Theme::source().setMood(QStringLiteral("foret"));
        QCOMPARE(sheet.grab().toImage().pixelColor(corner), Theme::tones(QStringLiteral("foret")).background);
    }

    // The local session is started before the sheet is built, and it decides alone: the token is
    // still stored, yet no request may leave. The notice has the accent colour, not the error
    // colour, because this is a normal state.
    void theAgendaInTheLocalModeAsksNothing()
    {
        Links l;
        l.auth.startLocal();
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QTest::qWait(100);
        QLabel* local = noticeText(sheet, QStringLiteral("localNotice"));
        QVERIFY(local);
        QVERIFY(local->text().startsWith(QStringLiteral("L’abonnement à l’agenda nécessite un compte espace pro")));
        QCOMPARE(textColour(local), Theme::accent());
        QVERIFY(!sheet.linkRow());
        QVERIFY(l.server().requests().isEmpty());
    }

    // Differs from the local mode: no local session is started, only the token is missing. The
    // removal is awaited so that the sheet cannot still find it, and the sheet then keeps waiting
    // without an error or a request.
    void withoutATokenTheSpinnerStays()
    {
        Links l;
        Await::done(l.s.fixture.secrets.remove(Keychain::tokenAccount));
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QTest::qWait(100);
        QVERIFY(sheet.findChild<ProgressSpinner*>());
        QVERIFY(!sheet.errorMessage());
        QVERIFY(l.server().requests().isEmpty());
    }

    // The code encodes the landing page when there is one, else the link; the row always shows the link. Read
    // from the sheet as shown, byte for byte.
    void theQRCode_data()
    {
        QTest::addColumn<bool>("withPage");
        QTest::newRow("page") << true;
        QTest::newRow("link alone") << false;
    }
    void theQRCode()
    {
        QFETCH(bool, withPage);
        Links l;
        FakeServer::Account& account = l.s.account();
        account.agendaUrl = l.server().baseUrl() + QStringLiteral("/agenda/atelier-durand/8f3c2a91d04e7b65.ics");
        // The accent and the query make the byte comparison meaningful: "é" takes two bytes in
        // UTF-8, so a code made in another encoding would decode to different bytes.
        account.agendaPage = l.server().baseUrl() + QStringLiteral("/agenda-ajout/garage-été/8f3c2a91d04e7b65?v=2");
        if (!withPage) {
            // This route answers with the link alone, so the page's key is absent from the reply.
            // That is the case in which the code falls back to the link.
            l.server().route("GET", agendaPath,
                [](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account* owner) {
                    return Reply::json({{QStringLiteral("url"), owner->agendaUrl}});
                });
        }
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QCOMPARE(sheet.width(), 640);
        QTRY_VERIFY(sheet.info());
        QVERIFY(sheet.qrCode());
        QCOMPARE(sheet.qrCode()->size(), QSize(176, 176));
        QCOMPARE(sheet.linkRow()->url(), account.agendaUrl);
        const QString encoded = withPage ? account.agendaPage : account.agendaUrl;
        const QString name = withPage ? QStringLiteral("agenda-qr") : QStringLiteral("agenda-qr-link");
        QTRY_VERIFY(showsEverything(sheet));
        QCOMPARE(decodeShown(sheet, name, encoded), encoded.toUtf8());
        QVERIFY(sheet.grab().save(
            QDir(TestPaths::outputDir(QStringLiteral("links"))).filePath(name + QStringLiteral("-sheet.png")), "PNG"));
        QCOMPARE(l.server().requests("GET", agendaPath).size(), 1);
    }

    // A code that cannot be made leaves the explanation alone in the card; the link row still offers the link.
    void withoutACodeTheLinkStays()
    {
        Links l;
        // The page is a null string in the account here, while the server's usual route still
        // answers. The sheet makes no code in this case and does not fall back to the link, unlike
        // the second row of theQRCode.
        l.s.account().agendaPage = QString();
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QTRY_VERIFY(sheet.linkRow());
        QVERIFY(!sheet.qrCode());
        QCOMPARE(sheet.linkRow()->url(), l.s.account().agendaUrl);
        QVERIFY(!sheet.errorMessage());
    }

    // After a confirmed renewal the row stays in place with the new link and keeps its "Copié".
    void aRenewalKeepsTheRow()
    {
        Links l;
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QTRY_VERIFY(sheet.linkRow());
        // The pointer is kept to prove identity: the same widget must carry the new link. A row
        // built again would lose the "Copié" set just below.
        LinkRow* row = sheet.linkRow();
        const QString old = row->url();
        row->copyButton()->click();

        sheet.findChild<QPushButton*>(QStringLiteral("renewLink"))->click();
        // The dialog can be read right after the click, so it has to open without blocking; a
        // dialog run in its own loop would keep click() from returning.
        QVERIFY(sheet.renewDialog());
        QCOMPARE(sheet.renewDialog()->text(), QStringLiteral("Créer un nouveau lien ?"));
        sheet.renewDialog()->findChild<QPushButton*>(QStringLiteral("confirmRenew"))->click();
        QTRY_VERIFY(row->url() != old);
        QCOMPARE(sheet.linkRow(), row);
        QCOMPARE(row->url(), l.s.account().agendaUrl);
        QVERIFY(row->copied());
        QCOMPARE(l.server().requests("POST", renewPath).size(), 1);
        // Compares with the account's page after the renewal, so a code still drawn from the old
        // page would fail.
        QCOMPARE(decodeShown(sheet, QStringLiteral("agenda-qr-renewed"), l.s.account().agendaPage),
            l.s.account().agendaPage.toUtf8());
    }

    void aCancelledDialogSendsNothing()
    {
        Links l;
        AgendaSubscribeSheet sheet(l.environment());
        present(sheet);
        QTRY_VERIFY(sheet.linkRow());
        const QString old = sheet.linkRow()->url();
        sheet.findChild<QPushButton*>(QStringLiteral("renewLink"))->click();
        QVERIFY(sheet.renewDialog());
        sheet.renewDialog()->reject();
        // Leaves time for a stray request and for the dialog to go away before both are checked.
        QTest::qWait(100);
        QVERIFY(!sheet.renewDialog());
        QCOMPARE(sheet.linkRow()->url(), old);
        QVERIFY(l.server().requests("POST", renewPath).isEmpty());
    }

    // The error replaces the code, the row and its button until the sheet is opened again, which reads the link
    // that still works.
    void aFailedRenewalStaysUntilReopened()
    {
        Links l;
        const QString working = l.s.account().agendaUrl;
        auto sheet = std::make_unique<AgendaSubscribeSheet>(l.environment());
        present(*sheet);
        QTRY_VERIFY(sheet->linkRow());
        // Injected once the first load is over, and for the POST alone, so the sheet has a working
        // link to lose and can read it again when reopened.
        l.server().inject("POST", renewPath, Fault::answer(Reply::error(503, QStringLiteral("Maintenance en cours"))));
        sheet->findChild<QPushButton*>(QStringLiteral("renewLink"))->click();
        sheet->renewDialog()->findChild<QPushButton*>(QStringLiteral("confirmRenew"))->click();
        QTRY_VERIFY(sheet->errorMessage());
        QCOMPARE(noticeText(*sheet, QStringLiteral("errorNotice"))->text(), QStringLiteral("Maintenance en cours"));
        QCOMPARE(textColour(noticeText(*sheet, QStringLiteral("errorNotice"))), Theme::linkError());
        QVERIFY(!sheet->linkRow());
        QVERIFY(!sheet->qrCode());
        QVERIFY(!sheet->findChild<QPushButton*>(QStringLiteral("renewLink")));
        QTest::qWait(100);
        QVERIFY(sheet->errorMessage());
        // Still the one request of the opening: the sheet must not reload by itself after the
        // failure, since that would wipe out the error before it is read.
        QCOMPARE(l.server().requests("GET", agendaPath).size(), 1);

        sheet->findChild<QPushButton*>(QStringLiteral("done"))->click();
        // The new sheet stands for the user opening it again. Its link equals the one noted at the
        // start, so the failed renewal changed nothing on the server.
        sheet = std::make_unique<AgendaSubscribeSheet>(l.environment());
        present(*sheet);
        QTRY_VERIFY(sheet->linkRow());
        QCOMPARE(sheet->linkRow()->url(), working);
        QVERIFY(!sheet->errorMessage());
    }

    // A confirmed renewal goes on after the sheet has gone.
    void aRenewalOutlivesItsSheet()
    {
        Links l;
        const QString old = l.s.account().agendaUrl;
        auto* sheet = new AgendaSubscribeSheet(l.environment());
        // The sheet deletes itself on closing, so it is created with new and has no other owner.
        // The QPointer becomes null at that moment and is the one safe way to see it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<AgendaSubscribeSheet> alive(sheet);
        present(*sheet);
        QTRY_VERIFY(sheet->linkRow());
        l.server().inject("POST", renewPath, Fault::hold());
        sheet->findChild<QPushButton*>(QStringLiteral("renewLink"))->click();
        sheet->renewDialog()->findChild<QPushButton*>(QStringLiteral("confirmRenew"))->click();
        // The request must have reached the server before the sheet closes; otherwise the test
        // could pass or fail on a renewal that was never sent.
        QTRY_COMPARE(l.server().heldCount(), 1);
        sheet->close();
        QTRY_VERIFY(!alive);
        l.server().releaseHeld();
        // No sheet is left to ask, so the result is read from the account itself. The count below
        // shows that the renewal was not sent a second time.
        QTRY_VERIFY(l.s.account().agendaUrl != old);
        QTest::qWait(100);
        QCOMPARE(l.server().requests("POST", renewPath).size(), 1);
    }
};

// Provides a main with a QApplication, which initTestCase needs for qApp. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLinkSheets)
#include "tst_LinkSheets.moc"
