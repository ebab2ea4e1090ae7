/*
 * Works through screens by keyboard, notes what a screen reader would be told and compares the
 * notes with an expected script. For each row, places() builds a fresh Workshop and calls the
 * static method that fits the row's name, which returns its notes as a list of strings. Most of
 * the methods rest on the same helpers: press() sends a key and lets its events run, tabTo()
 * repeats that until a wanted widget has the keyboard, and the heard functions put an accessible
 * object into words. A method that cannot reach its place returns a short text such as "no sheet",
 * which then appears in the failed comparison.
 */
#include "../clients/SeededLibrary.h"
#include "PaintedTexts.h"
#include "PhotoFixtures.h"
#include "ProgramSheets.h"
#include "ShellHarness.h"

#include "account/Branding.h"
#include "billing/BillingService.h"
#include "billing/DocumentActionsRow.h"
#include "billing/DocumentLineRow.h"
#include "billing/DocumentLinesView.h"
#include "branding/AccentSwatch.h"
#include "branding/MoodSwatch.h"
#include "environment/Navigator.h"
#include "files/HexDiffView.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "photos/PhotoAlbumSection.h"
#include "photos/PhotoGrid.h"
#include "photos/PhotoViewer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>

namespace {

// Handling an event can post others, a layout request for example, so the queue is emptied four
// times over. No time is waited for: what needs time, such as a window becoming active, has its
// own wait.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// An object as a screen reader hears it: its role, its name and, for a choice, whether it is checked. A combo box is
// heard by the caption it has a relation with, as this desktop's bridge reads it.
QString heard(QAccessibleInterface* accessible)
{
    if (!accessible)
        return QStringLiteral("nothing");
    QString name = accessible->text(QAccessible::Name);
    // Without a label relation the box keeps its own name; with several, the last one is heard.
    if (accessible->role() == QAccessible::ComboBox) {
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
            name = label->text(QAccessible::Name);
    }
    // The role is written as its key in Qt's enumeration, so a chosen swatch reads "RadioButton
    // «Rouge» checked". An object that cannot be checked gets no ending, which keeps "unchecked"
    // apart from "not a choice".
    QString line = QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(accessible->role()))
        + QStringLiteral(" «") + name + QStringLiteral("»");
    if (accessible->state().checkable)
        line += accessible->state().checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    return line;
}

// Takes the result of a search or of focusWidget() as it comes: a null object is heard as
// "nothing" and needs no check by the caller.
QString heard(QObject* object)
{
    return heard(object ? QAccessible::queryAccessibleInterface(object) : nullptr);
}

QString heardFocus()
{
    return heard(QApplication::focusWidget());
}

// The row a list carries in its focus event: the one it has current, heard while the keyboard is on the list or
// announced while it stays in a field that drives the list.
QString heardRow(QObject* list)
{
    // A screen reader's bridge has the list forget the rows it knew when the model is reset; offscreen nothing tells
    // it, so the list is read afresh.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(list))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    // The earlier interface was deleted above, so this query builds a new one from the model as it
    // now stands.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    return QStringLiteral("row ") + heard(accessible ? accessible->focusChild() : nullptr);
}

// Falls back on the active window when no widget has the keyboard. The events are settled before
// it returns, so a caller can read the new focus on its next line.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
    settle();
}

// Presses Tab until the keyboard is on a widget that is wanted; null when a window's worth of presses finds none.
QWidget* tabTo(const std::function<bool(QWidget*)>& wanted, bool forward = true)
{
    // The key is pressed before the focus is looked at, so a widget that already has the keyboard
    // is not matched until Tab has left it and come round again. The limit is needed because Tab
    // goes round a window without end.
    for (int step = 0; step < 80; ++step) {
        press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
        if (QWidget* focused = QApplication::focusWidget(); focused && wanted(focused))
            return focused;
    }
    return nullptr;
}

// Whether the widget looks different with the keyboard on it than without, everything else alike.
bool marked(QWidget* widget, const std::function<void()>& leave)
{
    // The widget must have the keyboard on entry, as the first picture is taken before leave()
    // runs. If leave() does not move the keyboard away, the answer is false whatever the pictures
    // show.
    const QImage on = widget->grab().toImage();
    leave();
    return !widget->hasFocus() && on != widget->grab().toImage();
}

QString jpeg(QTemporaryDir& folder, const QString& name, int seed)
{
    const QString path = folder.filePath(name);
    PhotoFixtures::picture(400, 300, seed).save(path, "JPEG");
    return path;
}

// The price is in cents and before tax: 37190 is 371,90, and with the rate of 21 % it comes to
// 449,999, so 450,00 when rounded.
DocumentLine line(const QString& description, qint64 unitCents)
{
    DocumentLine made;
    made.description = description;
    made.unitCents = unitCents;
    made.vatRate = 21;
    made.quantity = 1;
    return made;
}

// A workshop with a client, its vehicle with two photos, a job with its stock and tuned files, an issued invoice and
// a draft of two lines.
struct Workshop {
    // Members are destroyed in the reverse of this order, so the harness is the last to go, after
    // the records and services that came from it.
    ShellHarness s;
    QTemporaryDir sources;
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
    std::shared_ptr<BillingDocument> issued;
    std::shared_ptr<BillingDocument> draft;
    AppServices environment;

    Workshop()
    {
        client = seedWorkshop(*s.context, s.h.clock.now());
        // Relies on the seeded client having at least one vehicle, as first() must not be called
        // on an empty list.
        vehicle = client->vehicles().first();
        job = std::make_shared<Job>();
        // Dates count from the harness's clock and not from the machine's, so the job is two days
        // old by that clock on whatever day the test runs.
        job->setDate(s.h.clock.now().addDays(-2));
        job->setPrice(450);
        vehicle->appendJob(job);
        // The two names come back in the labels of the buttons that the row on the job's files
        // expects. One file is the original and one is modified, which is what the sorting there
        // tells apart.
        job->appendFile(std::make_shared<TuneFile>(
            FileKind::original, QStringLiteral("stock_read.bin"), QStringLiteral("stock_read.bin"), 4096, "00"));
        job->appendFile(std::make_shared<TuneFile>(
            FileKind::modified, QStringLiteral("stage1.bin"), QStringLiteral("stage1.bin"), 4096, "01"));

        issued = document(DocumentKind::invoice, {line(QStringLiteral("Reprogrammation moteur"), 37190)});
        issued->setNumber(QStringLiteral("F2026-0042"));
        issued->setIssueDate(QDate(2026, 2, 25).startOfDay());
        issued->setDueDate(QDate(2026, 3, 11).startOfDay());
        issued->setStatus(DocumentStatus::issued);
        // Comes after document(), which has set the client by then.
        issued->setBuyer(issued->buyerInfo());
        draft = document(DocumentKind::invoice,
            {line(QStringLiteral("Reprogrammation moteur"), 37190), line(QStringLiteral("Diagnostic OBD"), 5000)});

        const QString folder = FileStore::filesFolder(*s.context);
        // Makes p0.jpg from seed 1 and p1.jpg from seed 2. The photo rows expect these names in
        // this order.
        for (int index = 0; index < 2; ++index) {
            if (!FileStore::add(
                    jpeg(sources, QStringLiteral("p%1.jpg").arg(index), index + 1), FileKind::photo, vehicle, folder))
                qWarning("no photo stored");
        }
        // One set of services is kept here and handed to the window, to the sheets and to the
        // photo album.
        environment = s.environment();
    }

    // Returns a document that is already in the store and linked to the workshop's client. The
    // list of lines may be empty, as the row on the empty invoice needs.
    std::shared_ptr<BillingDocument> document(DocumentKind kind, const QList<DocumentLine>& lines)
    {
        auto made = std::make_shared<BillingDocument>(kind);
        made->setCreatedAt(s.h.clock.now().addDays(-1));
        made->setLines(lines);
        s.context->insert(made);
        made->setClient(client);
        return made;
    }

    // Replaces the window held by the harness, so a reference returned by an earlier call must no
    // longer be used. A window that does not become active gives a warning and the row goes on.
    ContentView& show(QSize size = QSize(1280, 720))
    {
        s.view = std::make_unique<ContentView>(environment, s.context);
        s.view->resize(size);
        s.view->show();
        if (!QTest::qWaitForWindowActive(s.view.get()))
            qWarning("window not active");
        settle();
        return *s.view;
    }

    // The window is up and settled before the record is passed to its navigator, so the page opens
    // in a running window. The type of the record decides which open() is called.
    template <typename T> ContentView& showOpen(const std::shared_ptr<T>& record, QSize size = QSize(1280, 720))
    {
        ContentView& view = show(size);
        view.navigator()->open(record);
        settle();
        return view;
    }

    // Call show() first: the window is used here as parent and for its navigator. The dialog comes
    // back unopened, and the caller opens it and deletes it.
    QDialog* open(const QString& name)
    {
        ProgramSheets::Filling with;
        with.parent = s.view.get();
        with.store = s.context;
        with.navigator = s.view->navigator();
        with.environment = &environment;
        with.client = client;
        with.vehicle = vehicle;
        return ProgramSheets::open(name, with);
    }
};

// Makes a test for tabTo() out of a type: tabTo(is<AccentSwatch>) stops at the first colour swatch
// that Tab reaches.
template <typename T> bool is(QWidget* widget)
{
    return qobject_cast<T*>(widget) != nullptr;
}

} // namespace

// Places past the workshop day where a person works by keyboard or by ear: each row lives what the person does there
// and writes down what is heard (role, name, checked or not) after each step, where the keyboard is, and what the
// screen shows of it.
class TestReachedAndHeard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the rows. The widths, line breaks and painted texts read later depend
        // on the font and style in use, so both are set before a window is built.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void places_data()
    {
        QTest::addColumn<QStringList>("heard");
        // Rouge is heard twice: checked when Tab arrives, and unchecked once the arrow has moved
        // the choice to Jaune.
        QTest::newRow("branding colours and backgrounds") << QStringList{QStringLiteral("RadioButton «Rouge» checked"),
            QStringLiteral("RadioButton «Jaune» checked"), QStringLiteral("RadioButton «Rouge» unchecked"),
            QStringLiteral("marked"), QStringLiteral("RadioButton «Bleu nuit» checked"),
            QStringLiteral("RadioButton «Vert forêt» checked"), QStringLiteral("marked")};
        const QStringList album{QStringLiteral("List «Photos»"), QStringLiteral("row ListItem «p0.jpg»"),
            QStringLiteral("row ListItem «p1.jpg»"), QStringLiteral("marked"), QStringLiteral("viewer on photo 2")};
        // The album opens the viewer on photo 2. The first arrow to the right therefore goes round
        // to photo 1, and the second comes back to photo 2.
        const QStringList viewer{QStringLiteral("Client «Photo 1 sur 2 : p0.jpg, ajoutée le …»"),
            QStringLiteral("Client «Photo 2 sur 2 : p1.jpg, ajoutée le …»")};
        QTest::newRow("photo opened with Return") << album + viewer;
        QTest::newRow("photo opened with Space") << album + viewer;
        QTest::newRow("photo opened with Enter") << album + viewer;
        QTest::newRow("vehicle's owner") << QStringList{
            QStringLiteral("Button «Fiche client»"), QStringLiteral("in view")};
        QTest::newRow("job's files") << QStringList{QStringLiteral("Button «Supprimer l'intervention»"),
            QStringLiteral("Button «Afficher le fichier d'origine « stock_read.bin » dans le gestionnaire de "
                           "fichiers»"),
            QStringLiteral("Button «Exporter une copie du fichier d'origine « stock_read.bin »»"),
            QStringLiteral("Button «Supprimer le fichier d'origine « stock_read.bin »»"),
            QStringLiteral("Button «Afficher le fichier tuned (modifié) « stage1.bin » dans le gestionnaire "
                           "de fichiers»"),
            QStringLiteral("Button «Exporter une copie du fichier tuned (modifié) « stage1.bin »»"),
            QStringLiteral("Button «Supprimer le fichier tuned (modifié) « stage1.bin »»")};
        // The address is typed in two halves. After "20" the current zone is the one at 0x100;
        // after "2000" it is the one that starts there.
        QTest::newRow("byte comparison jump") << QStringList{QStringLiteral("row ListItem «0x00000100 …»"),
            QStringLiteral("row ListItem «0x00002000 …»"), QStringLiteral("window open"),
            QStringLiteral("List «Zones modifiées»"), QStringLiteral("row ListItem «0x00002000 …»")};
        // The walk starts on the first line's description, so the first stop heard is its
        // quantity. That leaves five stops here and six on the second line, the eleven presses of
        // lines().
        const QStringList lineOne{QStringLiteral("1: EditableText «Qté»"), QStringLiteral("1: EditableText «PU HTVA»"),
            QStringLiteral("1: EditableText «Remise»"), QStringLiteral("1: ComboBox «TVA»"),
            QStringLiteral("1: Button «Supprimer la ligne»")};
        const QStringList lineTwo{QStringLiteral("2: EditableText «Description»"),
            QStringLiteral("2: EditableText «Qté»"), QStringLiteral("2: EditableText «PU HTVA»"),
            QStringLiteral("2: EditableText «Remise»"), QStringLiteral("2: ComboBox «TVA»"),
            QStringLiteral("2: Button «Supprimer la ligne»")};
        QTest::newRow("document lines by Tab") << lineOne + lineTwo;
        // Going back starts on the second line's bin, which is the first entry once the list is
        // reversed and so is removed. The first line's description, where the walk ends, is added
        // instead, which makes eleven again.
        QStringList back = lineOne + lineTwo;
        std::reverse(back.begin(), back.end());
        back.removeFirst();
        back.append(QStringLiteral("1: EditableText «Description»"));
        QTest::newRow("document lines by Shift+Tab") << back;
        // "the page" stands for the first stop inside the document's scroll area. Being last, it
        // says that no action comes after it.
        QTest::newRow("issued invoice's actions") << QStringList{QStringLiteral("action-pdf"),
            QStringLiteral("action-reminder"), QStringLiteral("action-send"), QStringLiteral("action-peppol"),
            QStringLiteral("action-creditNote"), QStringLiteral("the page")};
        QTest::newRow("draft credit note's actions") << QStringList{QStringLiteral("action-pdf"),
            QStringLiteral("action-remove"), QStringLiteral("action-validate"), QStringLiteral("the page")};
        QTest::newRow("billing list beside a draft")
            << QStringList{QStringLiteral("NC2026-0001"), QStringLiteral("Note de crédit — brouillon"),
                   QStringLiteral("Dubois Transports SRL"), QStringLiteral("nothing cut")};
        QTest::newRow("line description beside the list")
            << QStringList{QStringLiteral("Reprogrammation moteur"), QStringLiteral("no scroll bar")};
        QTest::newRow("client page heading") << QStringList{QStringLiteral("DEVIS ET FACTURES whole")};
        QTest::newRow("empty invoice") << QStringList{
            QStringLiteral("Aucune ligne."), QStringLiteral("no stop of Tab")};
        QTest::newRow("calendar") << QStringList{QStringLiteral("Table «Calendrier»")};
    }

    void places()
    {
        // The fetched list hides the heard functions inside this function, so they are called from
        // the methods below.
        QFETCH(QStringList, heard);
        // The row's name chooses the method, so a row added or renamed above needs the same text
        // in this chain. A name that matches nothing leaves the list empty, and the comparison
        // fails.
        const QString place = QString::fromLatin1(QTest::currentDataTag());
        Workshop w;
        QStringList got;
        // Two rows pass on a part of their name. The last word, such as "Space", is the key that
        // opens the photo. For the document lines both names end in "Tab", so the direction
        // depends on whether "Shift" is there too.
        if (place == u"branding colours and backgrounds")
            got = branding(w);
        else if (place.startsWith(u"photo opened with "))
            got = photos(w, place.section(u' ', -1));
        else if (place == u"vehicle's owner")
            got = owner(w);
        else if (place == u"job's files")
            got = jobFiles(w);
        else if (place == u"byte comparison jump")
            got = comparison();
        else if (place.startsWith(u"document lines by "))
            got = lines(w, place.endsWith(u"Tab") && !place.contains(u"Shift"));
        else if (place == u"issued invoice's actions")
            got = actionsFirst(w, w.issued);
        else if (place == u"draft credit note's actions")
            got = actionsFirst(w, BillingService::creditNote(*w.issued, *w.s.context));
        else if (place == u"billing list beside a draft")
            got = billingList(w);
        else if (place == u"line description beside the list")
            got = description(w);
        else if (place == u"client page heading")
            got = heading(w);
        else if (place == u"empty invoice")
            got = emptyInvoice(w);
        else if (place == u"calendar")
            got = calendar(w);
        QCOMPARE(got.join(u'\n'), heard.join(u'\n'));
    }

private:
    // Tab enters each group on its choice; the arrows choose the next one; the one with the keyboard is marked.
    static QStringList branding(Workshop& w)
    {
        // Set before the sheet is built, so that the first choices heard are known: the row
        // expects Rouge and Bleu nuit.
        Branding::shared().setAccentHex(QStringLiteral("#E5383B"));
        Branding::shared().setBackground(BackgroundMood::nuit);
        w.show();
        const QPointer<QDialog> sheet = w.open(QStringLiteral("branding"));
        sheet->open();
        if (!QTest::qWaitForWindowActive(sheet))
            return {QStringLiteral("no sheet")};
        settle();
        QStringList got;
        // Kept so that this swatch can be heard again after the arrow has moved the keyboard to
        // the next one.
        QWidget* swatch = tabTo(is<AccentSwatch>);
        got << heardFocus();
        press(Qt::Key_Right);
        got << heardFocus() << heard(swatch);
        QWidget* chosen = QApplication::focusWidget();
        got << (marked(chosen, [] { press(Qt::Key_Tab); }) ? QStringLiteral("marked") : QStringLiteral("no mark"));
        QWidget* mood = tabTo(is<MoodSwatch>);
        got << heardFocus();
        press(Qt::Key_Right);
        got << heardFocus();
        // An arrow would move the choice along with the keyboard, and the pictures would then
        // differ by more than the mark. The keyboard is therefore handed straight to the first
        // swatch.
        got << (marked(QApplication::focusWidget(), [mood] { mood->setFocus(Qt::TabFocusReason); })
                ? QStringLiteral("marked")
                : QStringLiteral("no mark"));
        delete sheet;
        // These settings are shared by the whole process, so they are set back for the rows that
        // follow.
        Branding::shared().setAccentHex(std::nullopt);
        Branding::shared().setBackground(BackgroundMood::noir);
        return got;
    }

    // The arrows choose a photo, marked, which the key opens; in the viewer the arrows put the keyboard on the photo,
    // heard with its place in the album.
    static QStringList photos(Workshop& w, const QString& key)
    {
        // The album is shown as a window of its own, so this row has no need of the workshop's
        // main window.
        PhotoAlbumSection album(w.environment, w.vehicle);
        album.resize(700, 300);
        album.show();
        if (!QTest::qWaitForWindowActive(&album))
            return {QStringLiteral("no album")};
        PhotoGrid* grid = album.grid();
        grid->setFocus(Qt::TabFocusReason);
        settle();
        QStringList got{heardFocus(), heardRow(grid)};
        press(Qt::Key_Right);
        got << heardRow(grid);
        // The mark is looked for in the painted picture: the pixel one step in from the tile's
        // left edge, at half its height, must have the accent colour. A change to the width or
        // place of that border has to be followed here.
        const QRect tile = grid->visualRect(grid->currentIndex());
        const QColor edge = grid->viewport()->grab().toImage().pixelColor(tile.left() + 1, tile.center().y());
        got << (edge.rgb() == Theme::accent().rgb() ? QStringLiteral("marked") : QStringLiteral("no mark"));
        // Return and the keypad's Enter are two different keys in Qt, so each has its own row.
        if (key == u"Return")
            press(Qt::Key_Return);
        else if (key == u"Space")
            press(Qt::Key_Space);
        else
            press(Qt::Key_Enter, Qt::KeypadModifier);
        // Null means that the key opened nothing; the notes made so far are then returned with "no
        // viewer" at their end.
        PhotoViewer* viewer = album.viewer();
        if (!viewer || !QTest::qWaitForWindowActive(viewer))
            return got << QStringLiteral("no viewer");
        got << QStringLiteral("viewer on photo %1").arg(viewer->index() + 1);
        // The date that ends the name would change from run to run. The text before ", ajoutée le
        // " is kept and a fixed ending is put in place of the rest.
        for (int step = 0; step < 2; ++step) {
            press(Qt::Key_Right);
            got << heardFocus().section(QStringLiteral(", ajoutée le "), 0, 0) + QStringLiteral(", ajoutée le …»");
        }
        viewer->close();
        return got;
    }

    // Tab onto the owner's button brings the page, scrolled down to its bottom, to it.
    static QStringList owner(Workshop& w)
    {
        ContentView& view = w.showOpen(w.vehicle, QSize(1024, 600));
        auto* page = view.detail()->findChild<QScrollArea*>(QStringLiteral("vehicleRoot"));
        auto* open = view.detail()->findChild<QWidget*>(QStringLiteral("openClient"));
        if (!page || !open)
            return {QStringLiteral("no vehicle page")};
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        settle();
        if (!tabTo([open](QWidget* focused) { return focused == open; }))
            return {QStringLiteral("never reached")};
        settle();
        // Mapped to the viewport, the button's place takes the scrolling into account. The whole
        // rectangle must fit, so a button that is half cut off counts as out of view.
        const QRect shown(open->mapTo(page->viewport(), QPoint()), open->size());
        return {heardFocus(),
            page->viewport()->rect().contains(shown) ? QStringLiteral("in view") : QStringLiteral("out of view")};
    }

    // The job's delete and each file's buttons are heard by what they act on: the job's delete, then the stock file's
    // buttons, then the tuned file's, each row's in the order shown.
    static QStringList jobFiles(Workshop& w)
    {
        ContentView& view = w.showOpen(w.job);
        QStringList files;
        // Searching by name gives all the buttons that show a file, then those that export, then
        // those that delete. The sort below puts them back file by file.
        for (const char* name : {"revealFile", "exportFile", "deleteFile"}) {
            for (QWidget* button : view.detail()->findChildren<QWidget*>(QString::fromLatin1(name))) {
                if (button->isVisibleTo(&view))
                    files << heard(button);
            }
        }
        // The rank is worked out from the words of the label, so it has to follow a change in
        // their text.
        const auto rank = [](const QString& each) {
            const int kind = each.contains(QStringLiteral("d'origine")) ? 0 : 1;
            const int verb = each.contains(QStringLiteral("«Afficher")) ? 0
                : each.contains(QStringLiteral("«Exporter"))            ? 1
                                                                        : 2;
            // The stock file's buttons rank 0, 1 and 2 and the tuned file's 3, 4 and 5: exporting
            // the tuned file gives 1 * 3 + 1 = 4.
            return kind * 3 + verb;
        };
        std::stable_sort(
            files.begin(), files.end(), [rank](const QString& a, const QString& b) { return rank(a) < rank(b); });
        return QStringList{heard(view.detail()->findChild<QWidget*>(QStringLiteral("deleteJob")))} + files;
    }

    // The zone jumped to as the address is typed is heard with the keyboard still in the field; Return takes the
    // keyboard to it and leaves the window open.
    static QStringList comparison()
    {
        // The result is filled in by hand, so no file is read or compared.
        FileStore::DiffResult result;
        result.sizeA = result.sizeB = 0x4000;
        result.regions.append({0x100, 16, 12, QByteArray(16, 'a'), QByteArray(16, 'b')});
        result.regions.append({0x2000, 8, 8, QByteArray(8, 'c'), QByteArray(8, 'd')});
        result.regionCount = result.regions.size();
        // The third figures of the two zones, 12 and 8, add up to this total. Both offsets lie
        // within the size of 0x4000.
        result.changedBytes = 20;
        HexDiffView view(result, QStringLiteral("stock_read.bin"), QStringLiteral("stage1.bin"));
        view.show();
        if (!QTest::qWaitForWindowActive(&view))
            return {QStringLiteral("no window")};
        // Keeps the first three words, "row ListItem «0x00000100" for example, and closes them
        // with a fixed ending, so the rest of the row's text does not matter here.
        const auto zone = [](const QString& row) { return row.section(u' ', 0, 2) + QStringLiteral(" …»"); };
        QStringList got;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
        got << zone(heardRow(view.list()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00"));
        got << zone(heardRow(view.list()));
        press(Qt::Key_Return);
        got << (view.isVisible() ? QStringLiteral("window open") : QStringLiteral("window closed"));
        // Return has moved the keyboard by now, so the list is reached through the focus and not
        // through the view. Were the keyboard still in the field, its name would be heard in place
        // of the list's.
        got << heardFocus() << zone(heardRow(QApplication::focusWidget()));
        return got;
    }

    // Tab goes along a line's fields, its bin last, then to the next line's; Shift+Tab comes back the same way. The
    // keyboard goes from field to field without a gap, which a screen reader would hear as the field it left.
    static QStringList lines(Workshop& w, bool forward)
    {
        ContentView& view = w.showOpen(w.draft);
        auto* list = view.detail()->findChild<DocumentLinesView*>(QStringLiteral("linesView"));
        if (!list || !list->editor())
            return {QStringLiteral("no lines")};
        // Going forward starts in the first line's description. Going back has to start on the
        // second line's bin, so that line is opened at its VAT and the bin is then given the
        // keyboard.
        list->editRow(forward ? 0 : 1, forward ? DocumentLinesView::Cell::description : DocumentLinesView::Cell::vat);
        if (!forward)
            list->editor()->deleteButton()->setFocus(Qt::TabFocusReason);
        settle();
        // Connected after the starting field is settled, so it records only the moves made by the
        // presses below.
        QSignalSpy changes(qApp, &QApplication::focusChanged);
        QStringList got;
        // The row is counted from zero and noted from one. It is read after the press, so it tells
        // whether the edited line has followed the keyboard.
        for (int step = 0; step < 11; ++step) {
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            got << QString::number(list->editedRow() + 1) + QStringLiteral(": ") + heardFocus();
        }
        // The second argument is the widget that receives the keyboard. Null means that for a
        // moment no widget had it, and one such moment adds a note that makes the row fail.
        for (const QList<QVariant>& change : std::as_const(changes)) {
            if (!change.at(1).value<QWidget*>())
                got << QStringLiteral("keyboard nowhere");
        }
        return got;
    }

    // The document's actions come before its page in the order of Tab.
    static QStringList actionsFirst(Workshop& w, const std::shared_ptr<BillingDocument>& document)
    {
        ContentView& view = w.showOpen(document);
        QWidget* editor = view.detail()->findChild<QWidget*>(QStringLiteral("documentEditor"));
        if (!editor)
            return {QStringLiteral("no editor")};
        QStringList got;
        bool page = false;
        // The chain of focus is a ring through the whole window, so the walk ends when it is back
        // at the editor.
        for (QWidget* at = editor->nextInFocusChain(); at && at != editor; at = at->nextInFocusChain()) {
            // The ring also holds widgets outside the editor, hidden ones and ones that Tab passes
            // over; none of these is a stop to be noted.
            if (!editor->isAncestorOf(at) || !at->isVisibleTo(editor) || !(at->focusPolicy() & Qt::TabFocus))
                continue;
            // An action met once the page has begun gets a prefix, so a wrong order can be read in
            // the result and does not just show as a missing entry.
            if (at->objectName().startsWith(QStringLiteral("action-")))
                got << (page ? QStringLiteral("after the page: ") : QString()) + at->objectName();
            else if (!page && editor->findChild<QWidget*>(QStringLiteral("documentScroll"))->isAncestorOf(at)) {
                // The page is noted at its first stop only, however many fields it has.
                page = true;
                got << QStringLiteral("the page");
            }
        }
        return got;
    }

    // On the smallest screen, the list beside an open draft shows each row's number, title and buyer whole.
    static QStringList billingList(Workshop& w)
    {
        // The first credit note is given a number and a buyer and becomes issued, so that the list
        // has a numbered row. The second stays a draft and is the one opened.
        const auto credited = BillingService::creditNote(*w.issued, *w.s.context);
        credited->setNumber(QStringLiteral("NC2026-0001"));
        credited->setStatus(DocumentStatus::issued);
        credited->setBuyer(credited->buyerInfo());
        const auto drafted = BillingService::creditNote(*w.issued, *w.s.context);
        ContentView& view = w.show(QSize(1024, 600));
        view.setSection(AppSection::billing);
        settle();
        view.navigator()->open(drafted);
        settle();
        auto* list = view.detail()->findChild<QWidget*>(QStringLiteral("billingList"));
        if (!list)
            return {QStringLiteral("no list")};
        QStringList shown;
        QStringList cut;
        // Reads the texts as they were painted, since a label still returns its full text when the
        // screen shortens it. An ellipsis in a painted text marks it as cut.
        for (const PaintedTexts::Painted& painted : PaintedTexts::of(list)) {
            shown << painted.text;
            if (painted.text.contains(u'\u2026'))
                cut << QStringLiteral("cut: ") + painted.text;
        }
        QStringList got;
        // A text wrapped over two lines is painted a line at a time.
        const QString read = shown.join(u' ');
        // The wanted texts are looked for in a fixed order, so the result does not depend on the
        // order of painting. One that is not found is left out, and the comparison shows it.
        for (const QString& whole :
            {QStringLiteral("NC2026-0001"), QStringLiteral("Note de crédit — brouillon"), w.client->company()}) {
            if (read.contains(whole))
                got << whole;
        }
        return got + (cut.isEmpty() ? QStringList{QStringLiteral("nothing cut")} : cut);
    }

    // On the smallest screen, beside the list, a line's description keeps its words whole and shows them all.
    static QStringList description(Workshop& w)
    {
        ContentView& view = w.show(QSize(1024, 600));
        view.setSection(AppSection::billing);
        settle();
        view.navigator()->open(w.draft);
        settle();
        auto* list = view.detail()->findChild<DocumentLinesView*>(QStringLiteral("linesView"));
        if (!list || !list->editor())
            return {QStringLiteral("no lines")};
        QPlainTextEdit* field = list->editor()->description();
        QStringList lines;
        const QTextDocument* text = field->document();
        // Goes through the lines as the layout broke them. They are joined with spaces below, so a
        // word broken in two would come back as two pieces and no longer match.
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int at = 0; at < layout->lineCount(); ++at) {
                const QTextLine shown = layout->lineAt(at);
                lines << block.text().mid(shown.textStart(), shown.textLength()).trimmed();
            }
        }
        // Leaves the widths and the line breaks in the test's log, where a failure on another
        // screen or font can be understood.
        qInfo() << "description" << field->width() << field->viewport()->width() << lines;
        // A scroll bar on show means that some of the text lies out of sight, even when each word
        // is whole.
        return {lines.join(u' '),
            field->verticalScrollBar()->isVisible() ? QStringLiteral("a scroll bar") : QStringLiteral("no scroll bar")};
    }

    static QStringList heading(Workshop& w)
    {
        ContentView& view = w.showOpen(w.client, QSize(1024, 600));
        // The page has several headings, so the one wanted is picked by its text. It is whole when
        // it has at least the width that its size hint asks for.
        for (SectionTitle* title : view.detail()->findChildren<SectionTitle*>()) {
            if (title->text() == u"DEVIS ET FACTURES" && title->isVisible())
                return {title->text()
                    + (title->width() >= title->sizeHint().width() ? QStringLiteral(" whole")
                                                                   : QStringLiteral(" cut"))};
        }
        return {QStringLiteral("no heading")};
    }

    // A new invoice without a line says so, and offers no list of no height to the keyboard.
    static QStringList emptyInvoice(Workshop& w)
    {
        ContentView& view = w.showOpen(w.document(DocumentKind::invoice, {}));
        auto* list = view.detail()->findChild<DocumentLinesView*>(QStringLiteral("linesView"));
        auto* empty = view.detail()->findChild<QLabel*>(QStringLiteral("noLines"));
        if (!list || !empty)
            return {QStringLiteral("no lines section")};
        // Tab stops at the list only if it is shown and its focus policy accepts Tab; failing
        // either one is enough for "no stop of Tab".
        const bool stop = list->isVisibleTo(&view) && (list->focusPolicy() & Qt::TabFocus);
        return {empty->isVisibleTo(&view) ? empty->text() : QStringLiteral("nothing said"),
            stop ? QStringLiteral("a stop of Tab") : QStringLiteral("no stop of Tab")};
    }

    // The date field's pop-up calendar names its grid of days.
    static QStringList calendar(Workshop& w)
    {
        ContentView& view = w.showOpen(w.draft);
        QDateEdit* date = view.detail()->findChild<QDateEdit*>();
        if (!date)
            return {QStringLiteral("no date field")};
        // Qt's date field opens its calendar from its arrow only.
        QCalendarWidget* shown = date->calendarWidget();
        // Clicks 8 pixels in from the right edge at half the height, where the arrow is drawn.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 8, date->height() / 2));
        if (!QTest::qWaitFor([shown] { return shown->isVisible(); }))
            return {QStringLiteral("no calendar")};
        // The grid is a child that the calendar builds for itself, so it is found by its base
        // class. If there were none, "nothing" would be heard.
        QTableView* days = shown->findChild<QTableView*>();
        const QString got = heard(days);
        // The pop-up is a window of its own, so that window is closed, and only after the name has
        // been read.
        shown->window()->close();
        return {got};
    }
};

QTEST_MAIN(TestReachedAndHeard)
#include "tst_ReachedAndHeard.moc"
