/*
 * Builds the page of one job and keeps it in step with the model. The constructor makes the
 * widgets mostly empty, refresh() fills them from m_job, and setJob() puts another job behind the
 * same page, with new file views. Record signals only mark the page stale; contentChanged then
 * refreshes it. The billing, messaging and PDF buttons exist only when the wiring or the
 * environment provides what they need, and their handlers read m_job when clicked. The PDF exports
 * are coroutines that the page may not outlive.
 */
#include "JobDetailView.h"

#include "files/FileSection.h"
#include "jobs/JobDetailsGrid.h"
#include "jobs/PowerStat.h"
#include "kit/AccessibleNames.h"
#include "kit/AdaptiveGrid.h"
#include "kit/BoundField.h"
#include "kit/CardModifier.h"
#include "kit/Confirmation.h"
#include "kit/EditingFocus.h"
#include "kit/EuroField.h"
#include "kit/FieldCard.h"
#include "kit/FieldNote.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/IntField.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/PowerCurveChartView.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SectionTitle.h"
#include "kit/StatusBadge.h"
#include "kit/Theme.h"

#include "billing/BillingService.h"
#include "library/PowerCurve.h"
#include "model/BillingDocument.h"
#include "model/Catalog.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Panels.h"
#include "platform/Workspace.h"
#include "print/JobSheet.h"
#include "print/JobSheetPDF.h"
#include "print/PDFRenderer.h"
#include "print/PowerCurveChart.h"
#include "print/PowerCurvePDF.h"
#include "queries/JobPageText.h"
#include "queries/MessageLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The width of the column without its margins; the scroll area is given 1100 + 2 × 28 = 1156.
constexpr int columnWidth = 1100;
constexpr int pageMargin = 28;

// Null when the job has no vehicle or the vehicle no client; callers must test it before reading a
// name or a phone.
std::shared_ptr<Client> clientOf(const Job& job)
{
    const auto vehicle = job.vehicle();
    return vehicle ? vehicle->client() : nullptr;
}

QLabel* symbol(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Icons::icon(name, colour, size).pixmap(size, size));
    return label;
}

// A part made anew in a page already shown is shown at once rather than at its layout's queued show: its repaint then
// joins the one the page already waits for instead of coming after it.
void showInPlace(QWidget* part)
{
    // isVisible() is true only once the parents are shown too, so this does nothing while the
    // constructor builds the page. The test of the parent keeps a part without one from opening as
    // a window.
    if (part->parentWidget() && part->parentWidget()->isVisible())
        part->show();
}

} // namespace

JobDetailView::JobDetailView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    std::shared_ptr<Job> job, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_job(std::move(job)),
      m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("jobDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("jobPage"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is there at all times keeps the width left to the page the same whether or not
    // its content overflows.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(true);
    QPalette page = m_scroll->viewport()->palette();
    page.setColor(QPalette::Window, Theme::background());
    m_scroll->viewport()->setPalette(page);
    layout->addWidget(m_scroll);

    // Made in place, each widget under its final parent: a tree moved into the window is styled again, widget by
    // widget.
    QWidget* content = LeadingColumn::makeContent(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    column->setSpacing(22);
    column->addWidget(header(content));
    column->addWidget(powerFigures(content));
    // A holder of its own marks the curve's place in the column: refreshCurve() can delete the
    // card and add another in m_curveSlot without knowing what stands around it.
    auto* curveHolder = new QWidget(content);
    m_curveSlot = new QVBoxLayout(curveHolder);
    m_curveSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(curveHolder);
    // Null when the file views are not available; the column then goes straight on to the details.
    if (QWidget* files = filesSection(content))
        column->addWidget(files);
    column->addWidget(new SectionTitle(
        QStringLiteral("Détails de l'intervention"), QStringLiteral("wrench.and.screwdriver.fill"), content));
    // Given a function rather than the job itself, so that the grid can reach whichever job m_job
    // holds after setJob().
    m_details = new JobDetailsGrid([this]() -> Job& { return *m_job; }, content);
    column->addWidget(m_details);
    column->addWidget(new SectionTitle(QStringLiteral("Notes de travail"), QStringLiteral("note.text"), content));
    column->addWidget(notes(content));
    column->addStretch(1);
    makeToolbar();
    // Comes after all the parts are made, since it writes into the title slot, the labels, the
    // figures, the grid and the notes, and sets which toolbar buttons are enabled.
    refresh();
    // Put in the scroll area once filled, so that its texts are measured once, as they are.
    LeadingColumn::install(m_scroll, content, columnWidth + 2 * pageMargin);
    if (m_context) {
        // Refreshed once per turn in which the job, its vehicle or client, or a file changed; typing elsewhere in the
        // library, or a keystroke that changes nothing shown, leaves the page as it is.
        connect(m_context, &ModelContext::recordChanged, this, [this](Record* record) {
            // Records are compared by address; a missing vehicle or client gives null, which
            // matches no record. A tune file counts whatever its owner, as only its type is looked
            // at.
            if (record == m_job.get() || record == m_job->vehicle().get() || record == clientOf(*m_job).get()
                || record->type() == RecordType::tuneFile)
                m_stale = true;
        });
        // The two signals take the same argument and share one handler. Here a record need not
        // belong to this job: anything inserted or removed marks the page, apart from billing
        // documents and expenses.
        for (auto signal : {&ModelContext::recordInserted, &ModelContext::recordRemoved}) {
            connect(m_context, signal, this, [this](Record* record) {
                if (record->type() != RecordType::billingDocument && record->type() != RecordType::expense)
                    m_stale = true;
            });
        }
        connect(m_context, &ModelContext::contentChanged, this, [this] {
            // The record signals above set the flag and this one acts on it, so several changes
            // before one contentChanged cost a single refresh. A deleted job is not read any more:
            // the page keeps what it last showed.
            if (m_stale && !m_job->isDeleted())
                refresh();
        });
    }
}

JobDetailView::~JobDetailView()
{
    // Goes first, while the members its finished handler uses still exist.
    delete m_deletionDialog;
    // Items the page bar never took leave with the page.
    for (const QPointer<QWidget>& item : m_toolbar)
        if (item && !item->parent())
            delete item.data();
}

QString JobDetailView::navigationTitle() const
{
    return JobPageText::navigationTitle(*m_job);
}

QList<QWidget*> JobDetailView::toolbarItems() const
{
    // The entries are QPointers because whoever takes a button may also destroy it; those already
    // gone are skipped.
    QList<QWidget*> items;
    for (const QPointer<QWidget>& item : m_toolbar)
        if (item)
            items.append(item);
    return items;
}

void JobDetailView::setJob(std::shared_ptr<Job> job)
{
    // Choosing the same job again changes nothing: an edit under way, the scroll position and the
    // undo history all stay.
    if (!job || job == m_job)
        return;
    // An edit under way ends on the job it was made on, and no field keeps its text from it, even while another
    // window (the search) is active.
    EditingFocus::endWithin(*this);
    // A confirmation asked about the job shown until now never deletes the next one.
    delete m_deletionDialog;
    // The order matters: the edit has ended on the former job, and from here on every handler that
    // reads m_job reaches the new one. The file views keep the owner they were made with, so they
    // are replaced rather than refreshed.
    m_job = std::move(job);
    showFiles();
    // Brings the new job's notes into the field, so it must come before the undo history is
    // cleared; a text put in after the clearing could be undone.
    refresh();
    // Undoing in the notes never brings back the other job's text.
    m_notes->document()->clearUndoRedoStacks();
    m_scroll->verticalScrollBar()->setValue(0);
}

QWidget* JobDetailView::header(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->setSpacing(5);
    // Holds the title alone, because refresh() replaces that widget whenever the title changes and
    // needs a fixed place for it above the vehicle's name.
    m_titleSlot = new QVBoxLayout;
    m_titleSlot->setContentsMargins(0, 0, 0, 0);
    left->addLayout(m_titleSlot);
    m_largeName = KitLabel::make(QString(), Fonts::font(30, QFont::Black, true), Qt::white, box);
    m_largeName->setObjectName(QStringLiteral("jobVehicleName"));
    m_largeName->setWordWrap(true);
    left->addWidget(m_largeName);
    m_vehicleLine = KitLabel::make(QString(), Fonts::font(13), Theme::textSecondary(), box);
    m_vehicleLine->setObjectName(QStringLiteral("jobVehicleLine"));
    m_vehicleLine->setWordWrap(true);
    left->addWidget(m_vehicleLine);
    m_clientLabel = new QWidget(box);
    m_clientLabel->setObjectName(QStringLiteral("jobClient"));
    auto* client = new QHBoxLayout(m_clientLabel);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(6);
    client->addWidget(symbol(QStringLiteral("person.fill"), Theme::textSecondary(), 12, m_clientLabel));
    m_clientName = KitLabel::make(QString(), Fonts::font(12, Fonts::semibold), Theme::textSecondary(), m_clientLabel);
    client->addWidget(m_clientName);
    client->addStretch(1);
    left->addWidget(m_clientLabel);
    row->addLayout(left, 1);
    row->addStretch();

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    m_status = new QComboBox(box);
    m_status->setObjectName(QStringLiteral("jobStatusPicker"));
    AccessibleNames::give(m_status, QStringLiteral("Statut"));
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The raw status is both the text shown and the item's data; refresh() finds the entry by the
    // data.
    for (const JobStatus status : {JobStatus::planned, JobStatus::inProgress, JobStatus::done, JobStatus::cancelled})
        m_status->addItem(rawText(status), rawText(status));
    // activated comes only from a choice made by the user, not from setCurrentIndex(), so
    // refresh() can set the picker without writing to the job.
    connect(m_status, &QComboBox::activated, this,
        [this](int index) { m_job->setStatus(m_status->itemData(index).toString()); });
    right->addWidget(m_status, 0, Qt::AlignRight);
    // The status given here only fills the badge until refresh() sets the job's own, before the
    // constructor ends.
    m_badge = new StatusBadge(JobStatus::planned, box);
    right->addWidget(m_badge, 0, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    return box;
}

QWidget* JobDetailView::powerFigures(QWidget* parent)
{
    // Side by side, or one above the other when the pane is too narrow for both.
    auto* box = new AdaptiveGrid(270, 12, parent);
    // Made without values; refresh() gives both figures theirs.
    m_power = new PowerStat(QStringLiteral("Puissance"), QStringLiteral("ch"), std::nullopt, std::nullopt, box);
    m_power->setObjectName(QStringLiteral("powerFigure"));
    m_torque = new PowerStat(QStringLiteral("Couple"), QStringLiteral("Nm"), std::nullopt, std::nullopt, box);
    m_torque->setObjectName(QStringLiteral("torqueFigure"));
    box->addItem(m_power);
    box->addItem(m_torque);
    return box;
}

QWidget* JobDetailView::filesSection(QWidget* parent)
{
    // m_filesColumn is set only past this point, and showFiles() does nothing without it, so
    // setJob() can call it either way.
    if (!FileSection::available(m_wiring.views))
        return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("jobFiles"));
    m_filesColumn = new QVBoxLayout(box);
    m_filesColumn->setContentsMargins(0, 0, 0, 0);
    m_filesColumn->setSpacing(22);
    m_filesColumn->addWidget(
        new SectionTitle(QStringLiteral("Fichiers de reprogrammation"), QStringLiteral("cpu"), box));
    showFiles();
    return box;
}

// The file views follow one owner each: another job gets views of its own.
void JobDetailView::showFiles()
{
    if (!m_filesColumn)
        return;
    // Detaching takes the old views out of the layout at once, so that they do not share the
    // column with the new ones. Their deletion waits for the event loop, so that a view still
    // handling an event is not destroyed under it. They are hidden first, as a widget without a
    // parent counts as a window.
    if (m_fileParts) {
        m_fileParts->hide();
        m_fileParts->setParent(nullptr);
        m_fileParts->deleteLater();
    }
    m_fileParts = new QWidget(m_filesColumn->parentWidget());
    auto* column = new QVBoxLayout(m_fileParts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    FileSection::add(*column, m_wiring.views, FileOwner(m_job), {.otherFiles = true});
    m_filesColumn->addWidget(m_fileParts);
    showInPlace(m_fileParts);
}

QWidget* JobDetailView::notes(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* sheet = new CardModifier(10, box);
    m_notes = new QPlainTextEdit(sheet);
    m_notes->setObjectName(QStringLiteral("jobNotes"));
    m_notes->setAccessibleName(QStringLiteral("Notes de travail"));
    m_notes->setFont(Fonts::font(13));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setMinimumHeight(120);
    // The viewport and the style sheet both leave the background unpainted, so that the card
    // behind the field shows through.
    m_notes->viewport()->setAutoFillBackground(false);
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The page is bound to another job when the selection moves: the field always reads and writes the shown one.
    BoundField* notes = BoundField::text(
        m_notes, {[this] { return m_job->notes(); }, [this](const QString& text) { m_job->setNotes(text); }});
    // Run at each refresh(), which is how notes changed elsewhere, or those of another job, reach
    // the field.
    m_refreshers.append([notes] { notes->follow(); });
    sheet->contentLayout()->addWidget(m_notes);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(sheet);
    column->addWidget(new FieldNote(notes, box));
    return box;
}

void JobDetailView::refresh()
{
    // Cleared before anything is read, so that a change reported during the refresh marks the page
    // again instead of being lost.
    m_stale = false;
    // The title widget is replaced, not updated, so it is left alone while the text is the same.
    // The first call finds no title and makes one even for an empty text.
    if (!m_title || m_titleText != m_job->title()) {
        m_titleText = m_job->title();
        auto* title = new SectionTitle(m_titleText, QString(), m_titleSlot->parentWidget());
        title->setObjectName(QStringLiteral("jobTitle"));
        if (m_title) {
            m_titleSlot->removeWidget(m_title);
            delete m_title;
        }
        m_title = title;
        m_titleSlot->addWidget(title);
        showInPlace(title);
    }

    const auto vehicle = m_job->vehicle();
    const auto client = clientOf(*m_job);
    m_largeName->setText(JobPageText::largeName(*m_job));
    m_vehicleLine->setText(JobPageText::vehicleLine(*m_job));
    // Hidden when there is nothing to say, so that it leaves no gap in the header.
    m_vehicleLine->setVisible(!m_vehicleLine->text().isEmpty());
    m_clientLabel->setVisible(client != nullptr);
    m_clientName->setText(client ? client->fullName() : QString());

    // A stored status that is none of the four entries gives -1: the picker then shows no choice,
    // and the stored text is left as it is.
    m_status->setCurrentIndex(m_status->findData(m_job->status()));
    m_badge->setStatus(m_job->jobStatus());

    // The stock values belong to the vehicle and the tuned ones to the job. Without a vehicle only
    // the stock side is empty.
    m_power->setFigures(vehicle ? vehicle->stockHP() : std::nullopt, m_job->tunedHP());
    m_torque->setFigures(vehicle ? vehicle->stockNm() : std::nullopt, m_job->tunedNm());
    refreshCurve();
    m_details->refresh();
    for (const auto& refresher : m_refreshers)
        refresher();
    refreshToolbar();
}

// m_hadCurve tells which card m_curve is, the chart or the hint. A chart that still has a curve is
// updated in place; a hint that still has none is left alone; in the other cases, the first call
// included, the card is deleted and the right one built.
void JobDetailView::refreshCurve()
{
    const std::optional<PowerCurve> curve = PowerCurve::make(*m_job);
    if (m_curve && curve && m_hadCurve) {
        if (auto* chart = m_curve->findChild<PowerCurveChartView*>()) {
            // A copy of the chart shown, in which only the curve and the accent are replaced, so
            // the other colours stay as they were set when the card was built. When neither
            // differs the function returns without touching the view, which spares a repaint at
            // each unrelated refresh.
            PowerCurveChart drawn = chart->chart();
            if (drawn.curve == *curve && drawn.accent == Theme::accent())
                return;
            drawn.curve = *curve;
            drawn.accent = Theme::accent();
            chart->setChart(drawn);
        }
        return;
    }
    if (m_curve && !curve && !m_hadCurve)
        return;
    // Deleting the card also takes it out of m_curveSlot, so the slot holds one card at a time. On
    // the first call the pointer is null and this does nothing.
    delete m_curve;
    m_hadCurve = curve.has_value();
    QWidget* holder = m_curveSlot->parentWidget();
    if (!curve) {
        auto* sheet = new CardModifier(12, holder);
        auto* hint = new QWidget(sheet);
        auto* row = new QHBoxLayout(hint);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(symbol(QStringLiteral("chart.xyaxis.line"), Theme::textMuted(), 12, hint), 0, Qt::AlignTop);
        auto* text = KitLabel::make(
            QStringLiteral("Renseignez la puissance et le couple d’origine (fiche véhicule) et après reprogrammation "
                           "(ci-dessous) pour obtenir la courbe de puissance PDF."),
            Fonts::font(11), Theme::textMuted(), hint);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        sheet->contentLayout()->addWidget(hint);
        m_curve = sheet;
        m_curve->setObjectName(QStringLiteral("curveHint"));
        m_curveSlot->addWidget(m_curve);
        showInPlace(m_curve);
        return;
    }
    auto* box = new CardModifier(16, holder);
    box->setObjectName(QStringLiteral("curveCard"));
    auto* column = box->contentLayout();
    column->setSpacing(12);
    // The title and the buttons share a line while the card is wide enough for them whole; the buttons go under the
    // title rather than cut it.
    auto* topBox = new QWidget(box);
    auto* top = new FlowLayout(topBox, 12, 8);
    top->setContentsMargins(0, 0, 0, 0);
    auto* title = new SectionTitle(QStringLiteral("Courbe de puissance"), QStringLiteral("chart.xyaxis.line"), topBox);
    top->addWidget(title);
    auto* buttonsBox = new QWidget(topBox);
    auto* buttons = new QHBoxLayout(buttonsBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    top->addWidget(buttonsBox, Qt::AlignRight);
    if (m_wiring.actions.sendPowerCurve) {
        auto* send = new QPushButton(QStringLiteral("Envoyer au client"), box);
        send->setObjectName(QStringLiteral("sendCurve"));
        GhostButtonStyle::apply(send, QStringLiteral("paperplane.fill"));
        // Reads m_job at the click and does not capture the job: this card stays when setJob()
        // goes from one job with a curve to another.
        connect(send, &QPushButton::clicked, this, [this] { m_wiring.actions.sendPowerCurve(this, m_job); });
        buttons->addWidget(send);
    }
    // The same condition as the one exportPowerCurve() starts with, so the button is not offered
    // where a click would do nothing.
    if (m_environment.panels && m_environment.workspace) {
        auto* download = new QPushButton(QStringLiteral("Télécharger la courbe PDF"), box);
        download->setObjectName(QStringLiteral("downloadCurve"));
        PrimaryButtonStyle::apply(download, QStringLiteral("arrow.down.doc.fill"));
        connect(download, &QPushButton::clicked, this, [this] { exportPowerCurve(); });
        buttons->addWidget(download);
    }
    // With neither button the empty box is hidden, and the title keeps its own height.
    buttonsBox->setVisible(buttons->count() > 0);
    // Level with the buttons beside it.
    if (buttons->count() > 0)
        title->setFixedHeight(buttonsBox->sizeHint().height());
    column->addWidget(topBox);
    // The colours are plain values copied from the theme now, so a later accent reaches the chart
    // only through refreshCurve().
    PowerCurveChart chart;
    chart.curve = *curve;
    chart.ink = Theme::textSecondary();
    chart.accent = Theme::accent();
    chart.grid = Theme::withOpacity(Qt::white, 0.08);
    chart.background = Theme::card();
    auto* view = new PowerCurveChartView(chart, box);
    view->setFixedHeight(260);
    column->addWidget(view);
    auto* caption = KitLabel::make(QStringLiteral("Courbes indicatives calculées à partir des valeurs maximales "
                                                  "d’origine et après reprogrammation."),
        Fonts::font(10), Theme::textMuted(), box);
    caption->setWordWrap(true);
    column->addWidget(caption);
    m_curve = box;
    m_curveSlot->addWidget(m_curve);
    showInPlace(m_curve);
}

// Makes the buttons without a parent, for whoever takes them through toolbarItems(). Each is
// recorded in m_toolbar as it is made, so the order of the calls below is the order in which they
// are handed out; the destructor deletes those that still have no parent.
void JobDetailView::makeToolbar()
{
    const auto menuButton = [this](const QString& name, const QString& text, const QString& icon, const QString& help) {
        auto* button = new QToolButton;
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(help);
        // A press opens the menu directly, as the button has no action of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        GhostButtonStyle::apply(button, icon);
        m_toolbar.append(button);
        return button;
    };
    const auto plainButton
        = [this](const QString& name, const QString& text, const QString& icon, const QString& help) {
              auto* button = new QPushButton(text);
              button->setObjectName(name);
              button->setToolTip(help);
              GhostButtonStyle::apply(button, icon);
              m_toolbar.append(button);
              return button;
          };

    if (m_wiring.actions.openDocument) {
        m_billing
            = menuButton(QStringLiteral("billingMenu"), QStringLiteral("Facturer"), QStringLiteral("doc.text.fill"),
                QStringLiteral("Créer un devis ou une facture (brouillon) à partir de cette intervention"));
        // The button is given as parent because setMenu() does not take ownership; the menu thus
        // goes with its button.
        auto* menu = new QMenu(m_billing);
        menu->setObjectName(QStringLiteral("billingEntries"));
        connect(menu->addAction(QStringLiteral("Créer un devis")), &QAction::triggered, this,
            [this] { createDocument(DocumentKind::quote); });
        connect(menu->addAction(QStringLiteral("Créer une facture")), &QAction::triggered, this,
            [this] { createDocument(DocumentKind::invoice); });
        m_billing->setMenu(menu);
    }
    if (m_wiring.actions.sendJobReport || m_wiring.actions.quickMessage) {
        m_notify = menuButton(QStringLiteral("notifyMenu"), QStringLiteral("Client"), QStringLiteral("paperplane.fill"),
            QStringLiteral("Prévenir le client : WhatsApp, SMS, e-mail, rapport de fin"));
        m_notifyMenu = new QMenu(m_notify);
        m_notifyMenu->setObjectName(QStringLiteral("notifyEntries"));
        // Filled again at each opening, so that the entries match the client and the phone number
        // of that moment.
        connect(m_notifyMenu, &QMenu::aboutToShow, this, &JobDetailView::fillNotifyMenu);
        m_notify->setMenu(m_notifyMenu);
        fillNotifyMenu();
    }
    if (m_environment.panels && m_environment.workspace) {
        // Kept in a member because refreshToolbar() disables it while the job has no curve; the
        // button for the sheet needs no such care and stays local.
        m_curvePdf
            = plainButton(QStringLiteral("curvePdf"), QStringLiteral("Courbe PDF"), QStringLiteral("chart.xyaxis.line"),
                QStringLiteral("Exporter la courbe de puissance avant / après en PDF"));
        connect(m_curvePdf, &QPushButton::clicked, this, [this] { exportPowerCurve(); });
        auto* sheet = plainButton(QStringLiteral("sheetPdf"), QStringLiteral("Fiche PDF"),
            QStringLiteral("doc.richtext"), QStringLiteral("Exporter la fiche d'intervention en PDF"));
        connect(sheet, &QPushButton::clicked, this, [this] { exportJobSheet(); });
    }
    auto* remove = plainButton(QStringLiteral("deleteJob"), QStringLiteral("Supprimer"), QStringLiteral("trash"),
        QStringLiteral("Supprimer l'intervention"));
    // Heard apart from the bins of the job's files.
    remove->setAccessibleName(remove->toolTip());
    connect(remove, &QPushButton::clicked, this, &JobDetailView::confirmDeletion);
}

void JobDetailView::fillNotifyMenu()
{
    // clear() deletes the actions the menu owns, so no pointer to an entry may be kept from one
    // filling to the next.
    m_notifyMenu->clear();
    const std::optional<QString> number = phone();
    // Names, enables and connects one entry. The page is the context of the connection, so the
    // action cannot run once the page is gone.
    const auto entry = [this](const QString& name, const QString& text, bool enabled, auto action) {
        QAction* made = m_notifyMenu->addAction(text);
        made->setObjectName(name);
        made->setEnabled(enabled);
        connect(made, &QAction::triggered, this, action);
    };
    if (m_wiring.actions.sendJobReport) {
        entry(QStringLiteral("sendReport"), QStringLiteral("Envoyer le rapport de fin (e-mail + PDF)"), true,
            [this] { m_wiring.actions.sendJobReport(this, m_job); });
        // The separator is added only when message entries follow, so that the report never ends
        // the menu with a line under it.
        if (m_wiring.actions.quickMessage)
            m_notifyMenu->addSeparator();
    }
    if (!m_wiring.actions.quickMessage)
        return;
    // WhatsApp and SMS need a number and are disabled without one. Sending the report and copying
    // the message do not depend on it and stay enabled.
    const bool reachable = number.has_value();
    entry(QStringLiteral("whatsAppReady"), QStringLiteral("WhatsApp : véhicule prêt"), reachable,
        [this] { openWhatsApp(ready); });
    entry(QStringLiteral("whatsAppConfirm"), QStringLiteral("WhatsApp : confirmer le rendez-vous"), reachable,
        [this] { openWhatsApp(confirm); });
    entry(QStringLiteral("whatsAppReminder"), QStringLiteral("WhatsApp : rappel du rendez-vous"), reachable,
        [this] { openWhatsApp(reminder); });
    m_notifyMenu->addSeparator();
    entry(QStringLiteral("smsReady"), QStringLiteral("SMS : véhicule prêt (iPhone)"), reachable,
        [this] { openSMS(ready); });
    entry(QStringLiteral("copyReady"), QStringLiteral("Copier le message « véhicule prêt »"), true,
        [this] { copyReadyMessage(); });
    m_notifyMenu->addSeparator();
    const auto client = clientOf(*m_job);
    // An entry used as a line of information, hence disabled below. It shows the phone as the
    // client's record has it, not the form phone() returns for links. The client is tested as well
    // because it is dereferenced.
    QAction* line = m_notifyMenu->addAction(reachable && client
            ? QStringLiteral("Téléphone : ") + client->phone()
            : QStringLiteral("Ajoutez le téléphone du client pour WhatsApp et SMS"));
    line->setObjectName(QStringLiteral("phoneLine"));
    line->setEnabled(false);
}

// A button whose action or service is not provided was never made, so each pointer is tested.
// Billing and messages need a client, the curve export a curve that can be computed.
void JobDetailView::refreshToolbar()
{
    const bool hasClient = clientOf(*m_job) != nullptr;
    if (m_billing)
        m_billing->setEnabled(hasClient);
    if (m_notify)
        m_notify->setEnabled(hasClient);
    if (m_curvePdf)
        m_curvePdf->setEnabled(PowerCurve::make(*m_job).has_value());
    // Not while it is open: filling it would delete the entries in front of the user. An open menu
    // is brought up to date at its next opening.
    if (m_notifyMenu && !m_notifyMenu->isVisible())
        fillNotifyMenu();
}

std::optional<QString> JobDetailView::phone() const
{
    const auto client = clientOf(*m_job);
    // A job without a client is treated as one with an empty phone, so callers have a single case
    // to test: no number.
    return MessageLinks::phone(client ? client->phone() : QString());
}

void JobDetailView::confirmDeletion()
{
    // A dialog left from an earlier request is replaced, so there is one at a time.
    delete m_deletionDialog;
    QMessageBox* dialog = Confirmation::dialog(this, QStringLiteral("Supprimer cette intervention ?"),
        QStringLiteral("Les fichiers avant/après de cette intervention seront supprimés de la bibliothèque."));
    m_deletionDialog = dialog;
    dialog->setObjectName(QStringLiteral("jobDeletionDialog"));
    Confirmation::addChoices(dialog, QStringLiteral("Supprimer"))->setObjectName(QStringLiteral("confirmDeletion"));
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // finished also comes when the dialog is cancelled or closed, and no button may have been
        // clicked at all. The button is known by its role, not by its label. The page does not
        // delete the job itself: it leaves that to m_onDelete.
        if (dialog->clickedButton() && dialog->buttonRole(dialog->clickedButton()) == QMessageBox::DestructiveRole
            && m_onDelete)
            m_onDelete();
    });
    // open() returns at once, so the answer arrives through the finished handler above and nothing
    // after this line may count on it.
    dialog->open();
}

void JobDetailView::createDocument(DocumentKind kind)
{
    // Tested again although the button is disabled without a client, since that state dates from
    // the last refresh.
    if (!m_wiring.actions.openDocument || !m_context || !clientOf(*m_job))
        return;
    const auto document = BillingService::draft(*m_job, kind, *m_context);
    m_wiring.actions.openDocument(this, document);
}

void JobDetailView::openWhatsApp(const QString& kind)
{
    // Looked up at the click rather than taken from the menu's filling, so that the link uses the
    // client's present number.
    const auto number = phone();
    if (!number || !m_wiring.actions.quickMessage)
        return;
    openLink(MessageLinks::whatsApp(*number, m_wiring.actions.quickMessage(*m_job, kind)));
}

void JobDetailView::openSMS(const QString& kind)
{
    const auto number = phone();
    if (!number || !m_wiring.actions.quickMessage)
        return;
    openLink(MessageLinks::sms(*number, m_wiring.actions.quickMessage(*m_job, kind)));
}

void JobDetailView::openLink(const std::optional<QUrl>& url)
{
    // No link or no workspace ends here without a word; only a link the system could not open is
    // reported.
    if (!url || !m_environment.workspace)
        return;
    if (!m_environment.workspace->openUrl(*url))
        alert(QStringLiteral("Aucune application n'a pu ouvrir le lien."));
}

void JobDetailView::copyReadyMessage()
{
    // Needs no phone number, which is why its entry stays enabled when the others are not.
    if (m_wiring.actions.quickMessage && m_environment.workspace)
        m_environment.workspace->copyToClipboard(m_wiring.actions.quickMessage(*m_job, ready));
}

QCoro::Task<void> JobDetailView::exportJobSheet()
{
    if (!m_environment.panels || !m_environment.workspace)
        co_return;
    // The page may be closed while the export waits. After co_await, members may be touched only
    // through this pointer, once it has been tested.
    const QPointer<JobDetailView> self(this);
    // A share of the job of its own: setJob() may replace m_job during the wait, and the sheet and
    // its file name must stay with the job the export began on.
    const std::shared_ptr<Job> job = m_job;
    const auto written = co_await PDFRenderer::exportPage(JobSheet::standard(job).view(), PDFRenderer::a4,
        JobSheetPDF::defaultName(*job), *m_environment.panels, *m_environment.workspace);
    if (self && !written)
        self->alert(written.error().message());
}

QCoro::Task<void> JobDetailView::exportPowerCurve()
{
    if (!m_environment.panels || !m_environment.workspace)
        co_return;
    // As in exportJobSheet(), the page may be gone when the export ends; the error is then
    // dropped, having nowhere to be shown.
    const QPointer<JobDetailView> self(this);
    const auto written = co_await PowerCurvePDF::exportSheet(m_job, *m_environment.panels, *m_environment.workspace);
    if (self && !written)
        self->alert(written.error().message());
}

void JobDetailView::alert(const QString& message)
{
    // Without an alert function in the environment the message is dropped.
    if (m_environment.alert)
        m_environment.alert(message);
}
