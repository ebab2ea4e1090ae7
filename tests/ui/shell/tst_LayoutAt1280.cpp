/*
 * Builds a workshop with long names, shows it in the real main window at the size of the test's
 * screen, and measures whether a person could read and reach what is on it. The free functions
 * walk a widget tree and return faults as text; an empty list means the view fits, and EXPECT_NONE
 * prints the faults and ends the test otherwise. A test follows one order: build a Workshop, call
 * show(), navigate or open a sheet, call settle() so that layouts are done, then measure. Geometry
 * read before settle() could still be that of the former layout. The tests at the end look at
 * colours, padding and disabled looks instead of fit.
 */
#include "../clients/SeededLibrary.h"
#include "ProgramSheets.h"
#include "ShellHarness.h"

#include "accounting/AccountingExportSheet.h"
#include "accounting/AccountingView.h"
#include "accounting/ExpenseEditor.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/BillingView.h"
#include "billing/DocumentDatesRow.h"
#include "billing/DocumentDetailView.h"
#include "billing/DocumentHeader.h"
#include "billing/DocumentLinesSection.h"
#include "billing/DocumentSheet.h"
#include "billing/NoticeBanner.h"
#include "branding/BrandingSettingsDialog.h"
#include "clients/ClientEditor.h"
#include "environment/Navigator.h"
#include "files/HexDiffView.h"
#include "kit/AppStyle.h"
#include "kit/EmptyStateView.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/PageStack.h"
#include "kit/RaisedLink.h"
#include "kit/ScreenFit.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "kit/WrappedText.h"
#include "links/AgendaSubscribeSheet.h"
#include "links/IntakeSheet.h"
#include "links/QuoteLinkSheet.h"
#include "mail/MailDraft.h"
#include "mail/SendMailSheet.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "photos/PhotoViewer.h"
#include "shell/MervalonApp.h"
#include "shell/RootView.h"
#include "shell/SearchSheet.h"
#include "shell/Sidebar.h"
#include "vehicles/VehicleEditor.h"
#include "vehicles/VehiclePickerSheet.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

// Fails with the list of what was found.
#define EXPECT_NONE(found)                                                                                             \
    do {                                                                                                               \
        const QStringList faults = (found);                                                                            \
        for (const QString& fault : faults)                                                                            \
            qWarning("%s", qPrintable(fault));                                                                         \
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));                                                    \
    } while (false)

namespace {

// The laptop screens the test runs on, one per registration: every screen and window fits each.
const QList<QSize> laptops{{1024, 600}, {1280, 720}, {1366, 768}};

// The window fills the laptop's screen, as a person with a small screen keeps it.
QSize smallWindow()
{
    // The available geometry leaves out what the platform reserves for panels or docks, so it can
    // be smaller than the screen. It is read at each call, and the tests compare window sizes with
    // it exactly.
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

QString describe(const QWidget* widget)
{
    // Names the widget and up to three of its ancestors, innermost first, so that a fault can be
    // found in the tree. A label "PDF" in a named card reads like: QLabel#value < QFrame#card <
    // QWidget < QWidget "PDF".
    QStringList chain;
    for (const QWidget* at = widget; at && chain.size() < 4; at = at->parentWidget())
        chain.append(QString::fromLatin1(at->metaObject()->className())
            + (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return chain.join(QStringLiteral(" < ")) + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + u'"');
}

// Everything in the pane a person would see cut off: a visible widget whose right edge passes the pane's, a button
// narrower than its label needs, a one-line label narrower than its text, a horizontal scroll bar.
QStringList cutOff(QWidget* pane)
{
    // Faults are gathered to the end instead of stopping at the first, so one run shows all that a
    // pane has wrong. One widget can appear more than once, since each test below stands alone.
    QStringList faults;
    // A window that grew to hold its screen is no fit either.
    if (pane->window()->size() != smallWindow() && pane->window()->objectName() == QStringLiteral("contentView"))
        faults.append(
            QStringLiteral("the window grew to %1 × %2").arg(pane->window()->width()).arg(pane->window()->height()));
    const QList<QWidget*> all = pane->findChildren<QWidget*>();
    // Hidden widgets have no layout to judge, and a dialog that is a child of the pane has a
    // window and coordinates of its own, so both are passed over.
    for (QWidget* widget : all) {
        if (!widget->isVisible() || widget->window() != pane->window())
            continue;
        // What a scroll area clips below or above its viewport is only scrolled away.
        const QRect shown(widget->mapTo(pane, QPoint(0, 0)), widget->size());
        // QRect::right() is the last pixel inside, x + width - 1. In a pane 900 wide the last
        // allowed value is 899; a widget whose right() is 905 is reported as past the edge by 905
        // - 900 + 1 = 6. Widgets of no width paint nothing and are left out.
        if (shown.right() > pane->width() - 1 && shown.width() > 0)
            faults.append(QStringLiteral("past the right edge by %1: ").arg(shown.right() - pane->width() + 1)
                + describe(widget));
        // A visible horizontal bar means that the content is wider than its viewport. The bar
        // alone doesn't tell why, so the loop below lists the widgets inside that cause it.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && area->horizontalScrollBar()->isVisible()) {
            faults.append(QStringLiteral("horizontal scroll bar: ") + describe(widget));
            // What passes the viewport's edge.
            for (QWidget* inside : area->viewport()->findChildren<QWidget*>()) {
                const QRect at(inside->mapTo(area->viewport(), QPoint(0, 0)), inside->size());
                // With LAYOUT_DEBUG set, whatever its value, the least sizes of the visible
                // widgets inside are printed too: one of them usually forces the width.
                if (qEnvironmentVariableIsSet("LAYOUT_DEBUG") && inside->isVisible())
                    qWarning() << describe(inside) << inside->minimumSizeHint() << inside->minimumSize()
                               << inside->width();
                // The same edge rule as for the pane, written with >=. In a viewport 600 wide,
                // right() = 603 is past it by 603 + 1 - 600 = 4.
                if (inside->isVisible() && at.right() >= area->viewport()->width())
                    faults.append(
                        QStringLiteral("  past its viewport by %1: ").arg(at.right() + 1 - area->viewport()->width())
                        + describe(inside));
            }
        }
        // Buttons without text are left out: they show an icon at most, and no word can be cut.
        // For the others the size hint is the measure, as it counts the padding and icon along
        // with the text.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            faults.append(QStringLiteral("button cut (%1 < %2): ").arg(button->width()).arg(button->sizeHint().width())
                + describe(widget));
        // For a label that doesn't wrap, the minimum size hint is the room its text needs.
        // Wrapping labels are judged by height further down, because a narrow one only becomes
        // taller.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap() && !label->text().isEmpty()
            && label->width() < label->minimumSizeHint().width())
            faults.append(
                QStringLiteral("label cut (%1 < %2): ").arg(label->width()).arg(label->minimumSizeHint().width())
                + describe(widget));
        // Wrapped text is never too narrow, only too short: the height it needs is asked for the
        // width it really got. Text needing three lines at its width but given the height of two
        // is reported here.
        if (auto* text = qobject_cast<WrappedText*>(widget);
            text && text->height() < text->heightForWidth(text->width()))
            faults.append(QStringLiteral("wrapped text short (%1 < %2): ")
                              .arg(text->height())
                              .arg(text->heightForWidth(text->width()))
                + describe(widget) + QStringLiteral(" \"") + text->text() + u'"');
        // The same rule for plain labels that wrap. heightForWidth() uses the label's present
        // width, so this holds only once the layout has settled.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->wordWrap() && !label->text().isEmpty()
            && label->height() < label->heightForWidth(label->width()))
            faults.append(QStringLiteral("wrapped label short (%1 < %2): ")
                              .arg(label->height())
                              .arg(label->heightForWidth(label->width()))
                + describe(widget));
    }
    return faults;
}

// What a person works with: buttons, fields, pickers and text areas (not the parts of another control).
bool isControl(const QWidget* widget)
{
    // qobject_cast matches subclasses too, so the program's own buttons and editors count.
    // unreachable() uses this twice: to choose what it checks, and to recognise a control that
    // sits inside another one.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

// Gives position and then size, for example "0,28 1280 × 692", for the messages of the checks
// below.
QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3 × %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The window outside the screen's room, and every control of the window that a person cannot reach: scrolled into
// view by every scroll area around it, still clipped away by its parents or off the screen.
QStringList unreachable(QWidget* window, bool windowOnScreen)
{
    // With windowOnScreen false the place and least height of the window itself are not judged,
    // but its controls must still lie in the screen's room. The scroll areas are left where the
    // last control brought them, so a check that depends on the scroll position has to run before
    // this one.
    QStringList faults;
    const QRect room = window->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, so a window whose content fits but
    // whose title bar is above the screen is still reported.
    if (windowOnScreen && !room.contains(window->frameGeometry()))
        faults.append(QStringLiteral("the window (%1) passes the screen's room (%2): ")
                          .arg(rectText(window->frameGeometry()), rectText(room))
            + describe(window));
    // A window can lie inside the room now and still have a layout that asks for more than the
    // screen's height; the least height is checked apart for that reason.
    if (windowOnScreen && window->minimumSizeHint().height() > room.height())
        faults.append(QStringLiteral("the window's least height %1 passes the screen's %2")
                          .arg(window->minimumSizeHint().height())
                          .arg(room.height()));
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* control : all) {
        // isVisibleTo() asks whether the control would show if the window did, so a control hidden
        // on purpose is skipped while one that is merely scrolled away is kept. Controls of other
        // windows, such as open dialogs, are left out.
        if (!isControl(control) || control->window() != window || !control->isVisibleTo(window))
            continue;
        // The line edit inside a spin box or an editable combo box is a part of that control and
        // is not judged by itself. The walk looks at all ancestors below the window, as the outer
        // control may be several levels up.
        bool part = false;
        for (QWidget* at = control->parentWidget(); at && at != window; at = at->parentWidget())
            part = part || isControl(at);
        if (part)
            continue;
        // Goes from the innermost scroll area outwards: the inner one brings the control into its
        // viewport first, then each outer one brings that place into its own. The margins of 0 ask
        // for no more room than the control itself.
        for (QWidget* at = control->parentWidget(); at && at != window; at = at->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(at))
                area->ensureWidgetVisible(control, 0, 0);
        }
        // Scrolling moves widgets and may post layout events; they are handled before positions
        // are read, or the clipping below would use old ones.
        QCoreApplication::processEvents();
        // Starts from the whole control in window coordinates and cuts it with the rectangle of
        // each ancestor, viewports included. What is left is the part a person can see. A button
        // 30 high in a viewport that shows only its upper 10 pixels leaves a rectangle 10 high.
        QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
        for (QWidget* at = control->parentWidget(); at && at != window; at = at->parentWidget())
            shown &= QRect(at->mapTo(window, QPoint(0, 0)), at->size());
        shown &= window->rect();
        // An overlap of any size counts as reachable here. The second test asks only that the
        // centre of the visible part is on the screen, so a control that passes the screen's edge
        // by a few pixels is not reported.
        if (shown.isEmpty())
            faults.append(QStringLiteral("out of reach: ") + describe(control));
        else if (!room.contains(window->mapToGlobal(shown.center())))
            faults.append(QStringLiteral("off the screen at %1: ")
                              .arg(rectText(QRect(window->mapToGlobal(shown.topLeft()), shown.size())))
                + describe(control));
    }
    return faults;
}

// Every text shown cut short with "…": a one-line label narrower than its text, a painted name or title drawn short.
// Only a list's row may end its text so, with the whole text as its tool tip.
QStringList elided(QWidget* root)
{
    // Three kinds of widget can end in an ellipsis, and each tells it in its own way, so each
    // branch fills in the whole text and whether it is cut; the report at the end is shared.
    QStringList faults;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (!widget->isVisible() || widget->window() != root->window())
            continue;
        QString whole;
        bool cut = false;
        // Only one-line labels set to plain text are measured. For rich text the advance would
        // count the markup as letters, and for text with line feeds it would add up all lines, and
        // both would look cut when they are not.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()
            && label->textFormat() == Qt::PlainText && !label->text().isEmpty() && !label->text().contains(u'\n')) {
            // The label's margin is not part of its contents rectangle, so it is taken off on both
            // sides: 200 pixels with a margin of 4 leave 192 for the text.
            const QRect area = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
            whole = label->text();
            cut = label->fontMetrics().horizontalAdvance(whole) > area.width();
        } else if (auto* fitted = qobject_cast<FittedText*>(widget)) {
            // This widget reports the text it really shows, so a comparison with the full text is
            // enough and nothing has to be measured.
            whole = fitted->text();
            cut = fitted->shownText() != whole;
        } else if (auto* title = qobject_cast<SectionTitle*>(widget)) {
            whole = title->text();
            cut = title->width() < title->sizeHint().width();
        }
        // A tool tip equal to the whole text makes up for the cut, whatever kind of widget it is
        // on. The comparison is exact: a tool tip that says something else doesn't excuse it.
        if (cut && widget->toolTip() != whole)
            faults.append(QStringLiteral("cut with …: ") + describe(widget));
    }
    return faults;
}

// A sheet or window away from the middle of the window it belongs to: centred across and down, as far as its screen
// lets it (its frame stays inside the screen's room).
QStringList offCentre(QWidget* window)
{
    // The window must have a parent widget, as its parent's window is what it is centred on. The
    // parent may be any widget inside that window.
    const QWidget* parent = window->parentWidget()->window();
    // The distance between the two centres. Centres are whole pixels, so a window of even width
    // over one of odd width can't match exactly; a difference of 1 is accepted below.
    const QPoint gap = window->geometry().center() - parent->geometry().center();
    const QRect room = window->screen()->availableGeometry();
    // The frame's margins are added by hand, so that the outer rectangle can be compared with the
    // edges of the screen's room.
    const QRect outer = window->geometry().marginsAdded(ScreenFit::frame(window));
    // A window that touches an edge has been held back there by the screen, so its distance from
    // the middle is accepted, in that direction only. In a room 1024 wide starting at 0, the right
    // edge is 1023.
    const bool acrossAgainstAnEdge = outer.left() == room.left() || outer.right() == room.right();
    const bool downAgainstAnEdge = outer.top() == room.top() || outer.bottom() == room.bottom();
    if ((std::abs(gap.x()) <= 1 || acrossAgainstAnEdge) && (std::abs(gap.y()) <= 1 || downAgainstAnEdge))
        return {};
    return {QStringLiteral("at %1, off the middle of %2 by %3, %4: ")
                .arg(rectText(window->geometry()), rectText(parent->geometry()))
                .arg(gap.x())
                .arg(gap.y())
        + describe(window)};
}

// The file cards of the pane that a person cannot read at a glance: a name over more than two lines, a size, date and
// digest line over more than its three parts.
QStringList unreadableFiles(QWidget* pane)
{
    QStringList faults;
    for (QWidget* row : pane->findChildren<QWidget*>(QStringLiteral("fileRow"))) {
        if (!row->isVisible())
            continue;
        auto* name = row->findChild<QWidget*>(QStringLiteral("fileName"));
        auto* detail = row->findChild<QLabel*>(QStringLiteral("fileDetail"));
        // A card without these two parts is itself a fault. It is reported and skipped, because
        // the measurements below use both.
        if (!name || !detail) {
            faults.append(QStringLiteral("a file card without its name or detail"));
            continue;
        }
        // The line height comes from the font the name is expected to use. With a line spacing of
        // 15, for example, a name up to 30 high passes, and 31 already means a third line or stray
        // space.
        const QFontMetrics nameFont(Fonts::font(12, Fonts::semibold));
        if (name->height() > 2 * nameFont.lineSpacing())
            faults.append(QStringLiteral("name over %1 px: %2").arg(name->height()).arg(name->accessibleName()));
        // The division drops the remainder, so padding smaller than a line doesn't count as one:
        // 50 high at a spacing of 16 gives 3 lines and passes, 65 gives 4 and is reported.
        const int detailLines = detail->height() / detail->fontMetrics().lineSpacing();
        if (detailLines > 3)
            faults.append(QStringLiteral("detail over %1 lines: %2").arg(detailLines).arg(detail->text()));
    }
    return faults;
}

// The empty states shown in the pane whose message is shorter than its lines need.
QStringList shortEmptyStates(QWidget* pane)
{
    QStringList faults;
    for (EmptyStateView* empty : pane->findChildren<EmptyStateView*>()) {
        if (!empty->isVisible())
            continue;
        auto* message = empty->findChild<QLabel*>(QStringLiteral("message"));
        const QFontMetrics metrics(message->font());
        // The text is laid out afresh at the label's width, with a height so large that it never
        // limits the result. This doesn't depend on what the label believes it needs.
        const QRect needed = metrics.boundingRect(
            QRect(0, 0, message->width(), 100000), Qt::AlignHCenter | Qt::TextWordWrap, message->text());
        // Both measures must be met: that of the font alone, and that of the label, which adds its
        // own margins.
        if (message->height() < needed.height() || message->height() < message->heightForWidth(message->width()))
            faults.append(QStringLiteral("%1 px of %2 for \"%3\"")
                              .arg(message->height())
                              .arg(needed.height())
                              .arg(message->text()));
    }
    return faults;
}

// Leaves a picture of the window for review when LAYOUT_SHOTS names a folder.
void shot(QWidget* window, const QString& name)
{
    // Without LAYOUT_SHOTS nothing is grabbed or written. The folder is not created here, and the
    // result of saving is not looked at, so a picture that can't be written leaves the test's
    // outcome as it is.
    const QString folder = qEnvironmentVariable("LAYOUT_SHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

void settle()
{
    // One round is not enough: handling a resize or a layout request can post further ones for the
    // widgets inside. Four rounds let such changes travel down through nested layouts before
    // anything is measured.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QColor ink(const QLabel* label)
{
    // Reads the colour from the palette instead of from pixels, so font smoothing doesn't blur the
    // comparison. It stands for the painted colour as long as the label takes its text colour from
    // this role.
    return label->palette().color(QPalette::WindowText);
}

// A workshop with long names: a company client, its vehicle with a long model name and a job with stored files,
// an overdue invoice with a reminder, credited in part, and a draft without lines.
struct Workshop {
    // Declared first and so destroyed last: the records and the environment below are let go
    // before the harness, which holds the context and the view.
    ShellHarness s;
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
    std::shared_ptr<BillingDocument> overdue;
    std::shared_ptr<BillingDocument> draft;

    Workshop()
    {
        // The creation dates below are counted from the same clock that is handed over here, so
        // the records keep their order in time on whatever day the test runs.
        seedWorkshop(*s.context, s.h.clock.now());
        client = std::make_shared<Client>();
        client->setFirstName(QStringLiteral("Marie-Christine"));
        client->setLastName(QStringLiteral("Vandenberghe-Van Der Straeten"));
        client->setCompany(QStringLiteral("Transports et Logistique Vandenberghe-Van Der Straeten SRL"));
        client->setEmail(QStringLiteral("marie-christine.vandenberghe@transports-vandenberghe-logistique.be"));
        client->setPhone(QStringLiteral("+32 470 12 34 56"));
        client->setVatNumber(QStringLiteral("BE0123456749"));
        client->setStreet(QStringLiteral("Chaussée de Louvain 1234, boîte 56"));
        client->setPostalCode(QStringLiteral("1030"));
        client->setCity(QStringLiteral("Schaerbeek"));
        client->setCreatedAt(s.h.clock.now().addDays(-30));
        s.context->insert(client);

        vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("Mercedes-Benz"));
        vehicle->setModel(QStringLiteral("Sprinter 519 CDI Fourgon Long Surélevé"));
        vehicle->setEngine(QStringLiteral("3.0 V6 BlueTEC OM642"));
        vehicle->setPlate(QStringLiteral("1-vdb-519"));
        vehicle->setVin(QStringLiteral("WDB9066351S123456"));
        vehicle->setEcu(QStringLiteral("Bosch EDC17CP57"));
        vehicle->setStockHP(190);
        vehicle->setStockNm(440);
        vehicle->setMileage(287654);
        vehicle->setYear(2017);
        vehicle->setCreatedAt(s.h.clock.now().addDays(-29));
        client->appendVehicle(vehicle);

        job = std::make_shared<Job>();
        job->setDate(s.h.clock.now().addDays(-2));
        job->setService(QStringLiteral("Reprogrammation moteur"));
        job->setStatus(QStringLiteral("En cours"));
        job->setPrice(1290);
        job->setTunedHP(235);
        job->setTunedNm(530);
        job->setMileage(287654);
        job->setNotes(QStringLiteral("Lecture par OBD, sauvegarde complète avant écriture."));
        vehicle->appendJob(job);
        // The original is appended before the modified file, and open() relies on that when it
        // takes the first and the last as the two sides of the comparison. The names have no
        // spaces, which makes them hard to wrap.
        job->appendFile(std::make_shared<TuneFile>(FileKind::original,
            QStringLiteral("Sprinter_519_EDC17CP57_lecture_origine_OBD_2026-03-12.bin"),
            QStringLiteral("Sprinter_519_EDC17CP57_lecture_origine_OBD_2026-03-12.bin"), 4194304,
            QStringLiteral("00")));
        job->appendFile(std::make_shared<TuneFile>(FileKind::modified,
            QStringLiteral("Sprinter_519_EDC17CP57_stage1_235ch_530Nm_version_finale.bin"),
            QStringLiteral("Sprinter_519_EDC17CP57_stage1_235ch_530Nm_version_finale.bin"), 4194304,
            QStringLiteral("00")));

        overdue = std::make_shared<BillingDocument>(DocumentKind::invoice);
        overdue->setCreatedAt(s.h.clock.now().addDays(-20));
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation moteur stage 1 avec banc de puissance avant et après");
        // 1066,12 € before VAT; with 21 % added that is about 1290 €, the price of the job above.
        line.unitCents = 106612;
        line.vatRate = 21;
        line.quantity = 1;
        overdue->setLines({line});
        s.context->insert(overdue);
        overdue->setClient(client);
        overdue->setNumber(QStringLiteral("F2026-0042"));
        overdue->setIssueDate(QDate(2026, 2, 25).startOfDay());
        overdue->setDueDate(QDate(2026, 3, 11).startOfDay());
        overdue->setStatus(DocumentStatus::issued);
        overdue->setBuyer(overdue->buyerInfo());
        // checkColours() compares this text exactly. It is a well-formed Belgian reference: the
        // last two digits, 93, are the first ten, 0909337554, modulo 97.
        overdue->setStructuredReference(QStringLiteral("+++090/9337/55493+++"));
        // The reminder and the credited amount (2100 cents, 21,00 €) bring out the "rappel" piece
        // and the "Créditée à hauteur de" notice. checkColours() fails if either is not shown.
        overdue->setReminderCount(1);
        overdue->setLastReminderAt(QDate(2026, 3, 12).startOfDay());
        overdue->setCreditedCents(2100);

        // Kept without lines and without a number on purpose: noLinesPadding() needs the text that
        // stands in for an empty list of lines.
        draft = std::make_shared<BillingDocument>(DocumentKind::invoice);
        draft->setCreatedAt(s.h.clock.now().addDays(-1));
        s.context->insert(draft);
        draft->setClient(client);
    }

    ContentView& show()
    {
        // Made after the constructor has filled the context, so the first screen already shows the
        // records. Calling show() again replaces the view, and references to the former one are
        // then no longer valid.
        s.view = std::make_unique<ContentView>(s.environment(), s.context);
        s.view->resize(smallWindow());
        s.view->show();
        // Only a warning, as this function returns a reference and can't end the test. The
        // measurements that follow then tell what went wrong.
        if (!QTest::qWaitForWindowExposed(s.view.get()))
            qWarning("window not exposed");
        settle();
        return *s.view;
    }

    // Asked anew at each call, since navigation may put another widget in the detail's place.
    // show() must have run before.
    QWidget* pane() const { return s.view->detail(); }

    // The client's document sheet, as its row opens it.
    DocumentSheet* openDocumentSheet()
    {
        s.view->navigator()->open(client);
        settle();
        QAbstractButton* row = nullptr;
        // When several rows are visible the last one found is used; hidden ones are passed over.
        // The signal is emitted directly, so no mouse position is needed. The result is null when
        // there is no row or no sheet, and callers check it.
        for (QAbstractButton* button : pane()->findChildren<QAbstractButton*>(QStringLiteral("documentRow")))
            if (button->isVisible())
                row = button;
        if (!row)
            return nullptr;
        emit row->clicked();
        settle();
        return pane()->findChild<DocumentSheet*>();
    }

    // A sheet or window of the program over the main window, filled as a busy workshop fills it; not yet shown
    // unless its screen shows it itself.
    QDialog* open(const QString& name)
    {
        // Kept as a member because the filling carries a pointer to it: a local would be gone when
        // this function returns, while the sheet is still open. show() must have run before, as
        // the view is the parent and gives the navigator.
        environment = s.environment();
        ProgramSheets::Filling with;
        with.parent = s.view.get();
        with.store = s.context;
        with.navigator = s.view->navigator();
        with.environment = &environment;
        with.client = client;
        with.vehicle = vehicle;
        with.mailSubject = QStringLiteral("Votre facture F2026-0042 — Transports et Logistique Vandenberghe");
        with.mailBody
            = QStringLiteral("Bonjour,\n\nVeuillez trouver ci-joint notre facture.\n\nCordialement,\nL’atelier");
        // Forty differing regions, enough to make the list scroll. They begin at 0x1C000 and
        // follow every 0x400 bytes, so the last is at 0x1C000 + 39 × 0x400 = 0x25C00, well inside
        // the 4194304 bytes. The total of changed bytes is 12 × 40 = 480 and must agree with the
        // regions.
        with.diff.sizeA = with.diff.sizeB = 4194304;
        for (qint64 at = 0; at < 40; ++at)
            with.diff.regions.append({0x1C000 + at * 0x400, 16, 12, QByteArray(16, 'a'), QByteArray(16, 'b')});
        with.diff.regionCount = with.diff.regions.size();
        with.diff.changedBytes = 12 * with.diff.regionCount;
        with.diffOriginal = job->files().first()->originalName();
        with.diffModified = job->files().last()->originalName();
        // The document sheet can't be built from this data alone: it is opened through its
        // client's screen. The function captures this object, so the workshop has to outlive the
        // filling.
        with.documentSheet = [this] { return openDocumentSheet(); };
        return ProgramSheets::open(name, with);
    }

    AppServices environment;
};

} // namespace

// Tests with a _data partner run once for each of its rows. A test that needs records builds its
// own Workshop on the stack, so no navigation or edit carries over to the next row; what they
// share is the fonts and the style set once for the application.
class TestLayoutAt1280 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the other tests, and none of them run if it fails: with other fonts, every
        // width and height measured here would be different.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Each section's screen, as the window shows it with nothing selected: nothing cut off, and each empty state's
    // message as tall as its lines need.
    void everySection_data()
    {
        QTest::addColumn<AppSection>("section");
        for (const AppSection section : {AppSection::dashboard, AppSection::clients, AppSection::vehicles,
                 AppSection::jobs, AppSection::agenda, AppSection::billing, AppSection::accounting})
            QTest::newRow(qPrintable(sectionTitle(section))) << section;
    }

    void everySection()
    {
        QFETCH(AppSection, section);
        Workshop w;
        ContentView& view = w.show();
        view.setSection(section);
        settle();
        shot(&view, sectionTitle(section));
        // A layout that needs more room than the window has makes it grow. The size is therefore
        // checked before the contents, which might fit only because of that growth.
        QCOMPARE(view.size(), smallWindow());
        EXPECT_NONE(cutOff(w.pane()));
        EXPECT_NONE(shortEmptyStates(w.pane()));
        EXPECT_NONE(elided(w.pane()));
        // The view's own place on the screen is not judged here; theWindowFitsTheScreen() does
        // that for the program's window. This comes last because it scrolls.
        EXPECT_NONE(unreachable(&view, false));
    }

    // The empty state alone, wherever its message wraps: the label gets the height of all its lines.
    void emptyStateMessage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        const QString vehicles
            = QStringLiteral("Retrouvez ici tous les véhicules de vos clients, avec leurs fichiers et "
                             "leurs interventions. Un véhicule s’ajoute depuis la fiche de son client.");
        const QString billing = QStringLiteral("Rien n’est facturé automatiquement : créez un brouillon, vérifiez-le, "
                                               "puis validez-le pour lui attribuer son numéro.");
        // Four widths for two messages give eight rows. 330 is just above the label's limit of
        // 320, so the message is squeezed there, while from 500 on it is the limit that decides
        // where it wraps.
        for (const int width : {330, 500, 760, 1000}) {
            QTest::addRow("vehicles at %d", width) << width << vehicles;
            QTest::addRow("billing at %d", width) << width << billing;
        }
    }

    void emptyStateMessage()
    {
        QFETCH(int, width);
        QFETCH(QString, message);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // Without margins the empty state gets the whole width of the host, so the width of the
        // row is the width under test.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new EmptyStateView(QStringLiteral("Titre"), message, QStringLiteral("car.side"), &host));
        host.resize(width, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        settle();
        EXPECT_NONE(shortEmptyStates(&host));
        auto* label = host.findChild<QLabel*>(QStringLiteral("message"));
        // The message stays a narrow column however wide the pane is, and must also lie within the
        // host on both sides.
        QVERIFY(label->width() <= 320);
        QVERIFY(label->geometry().left() >= 0 && label->geometry().right() < width);
    }

    // The selected client, vehicle, job and documents fit the pane.
    void selectedRecords_data()
    {
        QTest::addColumn<QString>("record");
        for (const char* record : {"client", "vehicle", "job", "invoice", "draft"})
            QTest::newRow(record) << QString::fromLatin1(record);
    }

    void selectedRecords()
    {
        QFETCH(QString, record);
        Workshop w;
        ContentView& view = w.show();
        Navigator& navigator = *view.navigator();
        if (record == u"client")
            navigator.open(w.client);
        else if (record == u"vehicle")
            navigator.open(w.vehicle);
        else if (record == u"job")
            navigator.open(w.job);
        else if (record == u"invoice")
            navigator.open(w.overdue);
        else
            navigator.open(w.draft);
        settle();
        // Shows that the record has really opened. On a screen that stayed empty the checks below
        // would find no fault and pass for nothing.
        if (record == u"job") {
            QVERIFY(w.pane()->findChild<QWidget*>(QStringLiteral("jobDetail")));
            QVERIFY(w.pane()->findChild<QWidget*>(QStringLiteral("fileRow")));
        }
        if (record == u"invoice" || record == u"draft")
            QVERIFY(w.pane()->findChild<QWidget*>(QStringLiteral("documentEditor")));
        shot(&view, record);
        // Finds nothing to judge where the record has no file cards, so it can run for all five
        // records.
        EXPECT_NONE(unreadableFiles(w.pane()));
        EXPECT_NONE(cutOff(w.pane()));
        EXPECT_NONE(elided(w.pane()));
        EXPECT_NONE(unreachable(&view, false));
    }

    // The issued invoice's client card shows its whole vehicle line, however narrow the pane: the line wraps.
    void invoiceVehicleLineWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("the screen's window") << smallWindow();
        // The least width the program allows for its content, which can be narrower than each of
        // the laptop screens.
        QTest::newRow("narrowest") << QSize(MervalonApp::minimumContentSize.width(), 600);
    }

    void invoiceVehicleLineWhole()
    {
        QFETCH(QSize, window);
        Workshop w;
        const QString label = QStringLiteral("Mercedes-Benz Sprinter 519 CDI Fourgon Long Surélevé 3.0 V6 BlueTEC "
                                             "OM642 · 1-VDB-519 · WDB9066351S123456");
        // Set before the view is made, so that the document is read with its label from the start.
        w.overdue->setVehicleLabel(label);
        ContentView& view = w.show();
        view.resize(window);
        view.navigator()->open(w.overdue);
        settle();
        auto* line = w.pane()->findChild<QLabel*>(QStringLiteral("vehicleLine"));
        QVERIFY(line && line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Véhicule : ") + label);
        QWidget* card = line->parentWidget();
        // Two different ways to lose text: cut at the end of a single line, or wrapped but with
        // the lower lines hidden. elided() looks at labels that don't wrap, the height below at
        // one that does.
        EXPECT_NONE(elided(card));
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
            qPrintable(QStringLiteral("%1 < %2").arg(line->height()).arg(line->heightForWidth(line->width()))));
    }

    // The program's window on a screen of 1280 × 720: its frame inside what the screen leaves to windows, at first
    // and when made as small as it goes.
    void theWindowFitsTheScreen()
    {
        ShellHarness s;
        MervalonApp app(*qobject_cast<QApplication*>(qApp), s.environment());
        app.show();
        QMainWindow* window = app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        settle();
        shot(window, QStringLiteral("window"));
        // Guards the registration of the test: on a screen of another size the results would say
        // nothing about the laptops listed above.
        QVERIFY(laptops.contains(window->screen()->availableGeometry().size()));
        EXPECT_NONE(unreachable(window, true));
        // The content takes the width the screen has, up to its own.
        QCOMPARE(app.rootView()->width(),
            smallWindow().width() - ScreenFit::frame(window).left() - ScreenFit::frame(window).right());
        QCOMPARE(app.rootView()->minimumSize().width(), MervalonApp::minimumContentSize.width());
        // Smaller than the window can go, on purpose: it stops at its least size, and there the
        // content must still have its minimum width and every control be in reach.
        window->resize(400, 300);
        settle();
        QVERIFY(app.rootView()->width() >= MervalonApp::minimumContentSize.width());
        EXPECT_NONE(unreachable(window, true));
    }

    // Every sheet and window over the main window: centred on it, inside the screen, every control reachable
    // (scrolled into view where its sheet scrolls), no text cut.
    void everySheetFits_data()
    {
        QTest::addColumn<QString>("sheet");
        // The rows come from the list of sheets itself, so a sheet added there is tested without a
        // change here.
        for (const QString& name : ProgramSheets::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everySheetFits()
    {
        QFETCH(QString, sheet);
        Workshop w;
        w.show();
        // A sheet may be deleted by the program while events are handled; the guarded pointer then
        // becomes null instead of dangling.
        const QPointer<QDialog> shown = w.open(sheet);
        QVERIFY(shown);
        // The document sheet is already shown by the screen that opens it, while others come back
        // hidden. Opening only the hidden ones avoids showing one twice.
        if (!shown->isVisible())
            shown->open();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        settle();
        shot(shown, QStringLiteral("sheet ") + sheet);
        EXPECT_NONE(offCentre(shown));
        EXPECT_NONE(unreachable(shown, true));
        EXPECT_NONE(elided(shown));
        EXPECT_NONE(cutOff(shown));
        // Deleted by hand while the workshop still lives, since the sheet works with the
        // environment and the records held there.
        delete shown;
    }

    // Read down to its payment card, the document sheet keeps its number and its actions in view.
    void documentActionsStayInView()
    {
        Workshop w;
        w.show();
        DocumentSheet* sheet = w.openDocumentSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        settle();
        auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("documentScroll"));
        auto* payment = sheet->findChild<QWidget*>(QStringLiteral("paymentCard"));
        QVERIFY(scroll && payment && payment->isVisible());
        scroll->ensureWidgetVisible(payment, 0, 0);
        settle();
        // Proof that the sheet really scrolled. If everything fitted without scrolling, the number
        // and buttons would be in view anyway and the test would show nothing.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QList<QWidget*> kept{sheet->findChild<QLabel*>(QStringLiteral("number"))};
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            if (button->isVisible()
                && (button->text() == QStringLiteral("PDF") || button->text() == QStringLiteral("Note de crédit")))
                kept.append(button);
        }
        // The number and the two buttons, 1 + 2 = 3. A missing button or a second visible one with
        // the same text fails here. The label may still be null in the list, which the loop checks
        // first.
        QCOMPARE(kept.size(), 3);
        for (QWidget* widget : std::as_const(kept)) {
            QVERIFY(widget);
            QRect shown(widget->mapTo(sheet, QPoint(0, 0)), widget->size());
            const QSize whole = shown.size();
            for (QWidget* at = widget->parentWidget(); at && at != sheet; at = at->parentWidget())
                shown &= QRect(at->mapTo(sheet, QPoint(0, 0)), at->size());
            // Stricter than unreachable(): after cutting with all ancestors the full size must be
            // left, so a single clipped pixel row fails.
            QVERIFY2(shown.size() == whole, qPrintable(describe(widget) + QStringLiteral(" shown ") + rectText(shown)));
        }
    }

    // Opened from Véhicules, the job sheet and its toolbar fit the narrower pane, no button cut.
    void jobSheetFromVehicles()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.vehicle);
        settle();
        RaisedLink* row = nullptr;
        for (RaisedLink* link : w.pane()->findChildren<RaisedLink*>())
            if (link->isVisible())
                row = link;
        QVERIFY(row);
        emit row->clicked();
        settle();
        auto* stack = w.pane()->findChild<PageStack*>();
        QVERIFY(stack);
        // The vehicle's page is at the bottom and the job's page on top of it. The job is thus
        // shown within the vehicles' pane and not in the jobs section.
        QCOMPARE(stack->depth(), 2);
        QVERIFY(stack->currentPage()->objectName() == QStringLiteral("jobDetail"));
        shot(&view, QStringLiteral("job-from-vehicles"));
        EXPECT_NONE(unreadableFiles(w.pane()));
        for (const QString& name :
            {QStringLiteral("curvePdf"), QStringLiteral("sheetPdf"), QStringLiteral("deleteJob")}) {
            auto* button = w.pane()->findChild<QPushButton*>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            // cutOff() asks the same of buttons that have text; here the three are named, so that
            // a hidden or missing one fails as well.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(describe(button)));
        }
        EXPECT_NONE(cutOff(w.pane()));
        EXPECT_NONE(elided(w.pane()));
        EXPECT_NONE(unreachable(&view, false));
    }

    // The splitter beside the job sheet moves when its handle is dragged.
    void splitterMoves()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.job);
        settle();
        auto* splitter = view.findChild<QSplitter*>(QStringLiteral("mainFrame"));
        QVERIFY(splitter);
        const int before = splitter->sizes().at(0);
        QCOMPARE(before, Sidebar::defaultWidth);
        // A splitter has one handle per widget, and the first, at index 0, is always hidden. Index
        // 1 is the one between the sidebar and the content.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint start = handle->rect().center();
        // Sent straight to the handle, so the real pointer plays no part. By Qt's convention a
        // move has no button of its own and only lists those held down, and a release lists what
        // is still held afterwards, here none.
        const auto send = [handle](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, handle->mapToGlobal(at),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(60, 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(60, 0), Qt::NoButton);
        settle();
        // The drag is 60 pixels to the right; 10 are left as tolerance for where in the handle it
        // starts. The pane, now that much narrower, must still fit.
        QVERIFY2(splitter->sizes().at(0) >= before + 50, qPrintable(QString::number(splitter->sizes().at(0))));
        EXPECT_NONE(cutOff(w.pane()));
    }

    // Every tab of the accounting screen fits.
    void accountingTabs()
    {
        Workshop w;
        ContentView& view = w.show();
        view.setSection(AppSection::accounting);
        settle();
        auto* accounting = qobject_cast<AccountingView*>(w.pane());
        QVERIFY(accounting);
        for (const auto tab : {AccountingView::Tab::overview, AccountingView::Tab::expenses,
                 AccountingView::Tab::receivables, AccountingView::Tab::listings}) {
            // The tabs are changed in one and the same view, so each is also measured after the
            // one before it has been laid out.
            accounting->setTab(tab);
            settle();
            EXPECT_NONE(cutOff(w.pane()));
            EXPECT_NONE(elided(w.pane()));
            EXPECT_NONE(unreachable(&view, false));
        }
    }

    // The document editor beside the billing list keeps the colours its state gives, however its host placed it.
    void editorColoursBesideTheList()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.overdue);
        settle();
        auto* editor = w.pane()->findChild<DocumentDetailView*>();
        QVERIFY(editor);
        checkColours(*editor);
    }

    // The same in a client's document sheet.
    void editorColoursInTheClientSheet()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.client);
        settle();
        QAbstractButton* row = nullptr;
        for (QAbstractButton* button : w.pane()->findChildren<QAbstractButton*>(QStringLiteral("documentRow")))
            if (button->isVisible())
                row = button;
        QVERIFY(row);
        emit row->clicked();
        settle();
        auto* sheet = w.pane()->findChild<DocumentSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        settle();
        auto* editor = sheet->findChild<DocumentDetailView*>();
        QVERIFY(editor);
        checkColours(*editor);
        EXPECT_NONE(cutOff(sheet));
    }

    // A label coloured after it was first shown keeps its colour when its host moves it to another parent.
    void colourSurvivesReparenting()
    {
        QWidget first;
        QWidget second;
        auto* label = KitLabel::make(
            QStringLiteral("· échéance 11 mars 2026"), Fonts::font(11), Theme::textSecondary(), &first);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Set only after the label has been shown, when the style has already been applied to it
        // once. It is the same red that checkColours() expects for an overdue date.
        const QColor red(255, 59, 48);
        KitLabel::setColor(label, red);
        QCOMPARE(ink(label), red);
        // Changing the parent hides a widget, which is why show() follows. The style is applied to
        // it again under its new parent, and a colour kept only in the palette could be lost at
        // that point.
        label->setParent(&second);
        label->show();
        settle();
        QCOMPARE(ink(label), red);
        // A later change of the application's style sheet (a new accent) polishes it again.
        qApp->setStyleSheet(qApp->styleSheet());
        settle();
        QCOMPARE(ink(label), red);
    }

    // "Aucune ligne." is as tall as its padding and its line.
    void noLinesPadding()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.draft);
        settle();
        auto* empty = w.pane()->findChild<QLabel*>(QStringLiteral("noLines"));
        QVERIFY(empty && empty->isVisible());
        QVERIFY2(empty->height() >= 32 + empty->fontMetrics().height(), qPrintable(QString::number(empty->height())));
    }

    // The payment date shows all its digits.
    void paymentDateWhole()
    {
        Workshop w;
        ContentView& view = w.show();
        view.navigator()->open(w.overdue);
        settle();
        auto* date = w.pane()->findChild<QDateEdit*>(QStringLiteral("paymentDate"));
        QVERIFY(date && date->isVisible());
        date->setDate(QDate(2026, 3, 30));
        settle();
        QLineEdit* line = date->findChild<QLineEdit*>();
        // The editor's inner line edit is what clips the digits, so its width counts and not that
        // of the whole field. Four pixels more than the text leave some room around it.
        const int needed = line->fontMetrics().horizontalAdvance(line->text());
        QVERIFY2(line->width() >= needed + 4,
            qPrintable(QStringLiteral("%1 for %2 (\"%3\")").arg(line->width()).arg(needed).arg(line->text())));
    }

    // During a validation the buttons it disables look disabled.
    void disabledButtonsLookDisabled()
    {
        for (const bool primary : {false, true}) {
            QWidget host;
            auto* button
                = new QPushButton(primary ? QStringLiteral("Valider") : QStringLiteral("Ajouter une ligne"), &host);
            AppStyle::styleButton(button, primary ? AppStyle::ButtonLook::primary : AppStyle::ButtonLook::ghost,
                Fonts::font(12, Fonts::semibold), QString());
            button->adjustSize();
            host.resize(button->size());
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            // The two pictures are taken at the same size and place, so the only thing that can
            // differ is the look. The check says that they differ, not in what way.
            const QImage enabled = button->grab().toImage();
            button->setEnabled(false);
            const QImage disabled = button->grab().toImage();
            QVERIFY2(enabled != disabled, primary ? "primary" : "ghost");
        }
        QWidget host;
        auto* remove = new IconButton(
            QStringLiteral("trash"), QStringLiteral("Supprimer la ligne"), IconButton::Role::destructive, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage enabled = remove->grab().toImage();
        remove->setEnabled(false);
        QVERIFY(enabled != remove->grab().toImage());
    }

private:
    // A check that fails here leaves this function only and marks the test as failed; the calling
    // test goes on with its next line. The document has to be the overdue invoice of Workshop,
    // whose dates, reference and credit are expected below.
    static void checkColours(DocumentDetailView& editor)
    {
        const QStringList texts = editor.header()->datesRow()->texts();
        QList<QLabel*> pieces;
        // Keeps the labels whose text the row itself reports, so other labels inside it are not
        // judged. isHidden() is true only for a label hidden itself, so the result doesn't depend
        // on whether its ancestors are showing.
        for (QLabel* label : editor.header()->datesRow()->findChildren<QLabel*>())
            if (!label->isHidden() && texts.contains(label->text()))
                pieces.append(label);
        // The colours are compared inside a loop, which would pass without a single comparison if
        // the pieces were missing. These flags make sure that both were met.
        bool sawDue = false;
        bool sawReminder = false;
        for (QLabel* piece : pieces) {
            if (piece->text().startsWith(QStringLiteral("· échéance"))) {
                QCOMPARE(ink(piece), QColor(255, 59, 48));
                sawDue = true;
            }
            if (piece->text().contains(QStringLiteral("rappel"))) {
                QCOMPARE(ink(piece), Theme::accent());
                sawReminder = true;
            }
        }
        QVERIFY(sawDue);
        QVERIFY(sawReminder);
        auto* regime
            = editor.findChild<QWidget*>(QStringLiteral("regime"))->findChild<QLabel*>(QStringLiteral("value"));
        QCOMPARE(ink(regime), QColor(Qt::white));
        auto* reference
            = editor.findChild<QWidget*>(QStringLiteral("reference"))->findChild<QLabel*>(QStringLiteral("value"));
        QCOMPARE(reference->text(), QStringLiteral("+++090/9337/55493+++"));
        QCOMPARE(ink(reference), QColor(Qt::white));
        auto* remarks = editor.findChild<QLabel*>(QStringLiteral("notesText"));
        // The invoice was given no remarks, so a dash stands in their place, in the muted colour
        // instead of the white of real values.
        QCOMPARE(remarks->text(), QStringLiteral("—"));
        QCOMPARE(ink(remarks), Theme::textMuted());
        bool sawCredit = false;
        // Several notices can share this object name; hidden ones and those about something else
        // are skipped, and the flag makes sure that the credit's notice was among them.
        for (NoticeBanner* notice : editor.findChildren<NoticeBanner*>(QStringLiteral("relatedNotice"))) {
            if (notice->isHidden() || !notice->text().startsWith(QStringLiteral("Créditée à hauteur de")))
                continue;
            QCOMPARE(ink(notice->findChild<QLabel*>(QStringLiteral("text"))), Theme::accent());
            sawCredit = true;
        }
        QVERIFY(sawCredit);
    }
};

// Creates the QApplication and runs the slots. The class with Q_OBJECT is defined in this source
// and not in a header, so its generated code has to be included after it.
QTEST_MAIN(TestLayoutAt1280)
#include "tst_LayoutAt1280.moc"
