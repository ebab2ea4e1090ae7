/*
 * Keeps one vehicle's page in step with the model and stacks job pages above it. A record change
 * marks the pane stale, and the content or page signal that follows queues a rebuild. The first
 * rebuild() makes the content; later ones renew the owner strip and refresh the card in place.
 * While a job page covers the root the stale mark stays set, so the return to the root starts the
 * rebuild. Deletions leave the screen first and remove the record after a delay tied to the model
 * context, not to the pane.
 */
#include "VehicleDetailPane.h"

#include "environment/Navigator.h"
#include "kit/Avatar.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/Theme.h"
#include "kit/VehicleDeletion.h"
#include "vehicles/VehicleCard.h"
#include "vehicles/VehicleEditor.h"

#include "library/Library.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

VehicleDetailPane::VehicleDetailPane(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    Navigator* navigator, std::shared_ptr<Vehicle> vehicle, std::function<void()> onDeleted, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_navigator(navigator),
      m_vehicle(std::move(vehicle)), m_onDeleted(std::move(onDeleted))
{
    setObjectName(QStringLiteral("vehicleDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new PageStack(m_context, this);
    layout->addWidget(m_stack);
    m_root = new QScrollArea;
    m_root->setObjectName(QStringLiteral("vehicleRoot"));
    m_root->setWidgetResizable(true);
    m_root->setFrameShape(QFrame::NoFrame);
    QPalette page = m_root->palette();
    page.setColor(QPalette::Window, Theme::background());
    m_root->setPalette(page);
    m_stack->push({m_root, m_vehicle->displayName(), m_vehicle});

    // The root follows once per turn in which the vehicle, its owner, its jobs or its files changed; while a job
    // page covers it only its title follows, and the card catches up when the root shows again.
    connect(m_context, &ModelContext::recordChanged, this, [this](Record* record) {
        // Once the pane is stale, further records need no test: one rebuild takes in all the
        // changes.
        if (!m_stale && concerns(*record))
            m_stale = true;
    });
    connect(m_context, &ModelContext::contentChanged, this, &VehicleDetailPane::queueRebuild);
    connect(m_stack, &PageStack::currentChanged, this, &VehicleDetailPane::queueRebuild);
    // Called directly and not queued, so that the content exists when the constructor returns.
    rebuild();
}

// Child windows left to the base class would be destroyed after the pane's members. Deleting these
// two here makes them go while the members still exist; either pointer may be null.
VehicleDetailPane::~VehicleDetailPane()
{
    delete m_editor;
    delete m_deletionDialog;
}

// The record's type decides the cast, so each case must name the class it casts to. Jobs and files
// count by the vehicle they point to now, and a client only while it is this vehicle's owner.
bool VehicleDetailPane::concerns(const Record& record) const
{
    if (&record == m_vehicle.get())
        return true;
    switch (record.type()) {
    case RecordType::client:
        return &record == m_vehicle->client().get();
    case RecordType::job:
        return static_cast<const Job&>(record).vehicle() == m_vehicle;
    case RecordType::tuneFile:
        return static_cast<const TuneFile&>(record).ownerVehicle() == m_vehicle;
    default:
        return false;
    }
}

void VehicleDetailPane::queueRebuild()
{
    // A second signal that comes before the event loop has run the queued call finds the flag set
    // and posts nothing more.
    if (!m_stale || m_rebuildQueued)
        return;
    if (m_stack->currentPage() != m_root) {
        if (!m_vehicle->isDeleted())
            m_stack->setTitle(m_root, m_vehicle->displayName());
        return;
    }
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &VehicleDetailPane::rebuild, Qt::QueuedConnection);
}

void VehicleDetailPane::rebuild()
{
    // Both flags are cleared before the work, so a change reported during the rebuild marks the
    // pane again and is not lost.
    m_rebuildQueued = false;
    m_stale = false;
    if (m_vehicle->isDeleted())
        return;
    m_stack->setTitle(m_root, m_vehicle->displayName());
    if (m_card) {
        // The card follows in place, so that its album, files and comparison stay as they are; the small owner
        // strip is made again.
        // This runs from a queued call, never inside an event of the strip itself.
        delete m_ownerStrip;
        if (m_vehicle->client()) {
            m_ownerStrip = ownerStrip();
            m_column->insertWidget(0, m_ownerStrip);
        }
        m_card->refresh();
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("vehicleRootContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(16);
    if (m_vehicle->client()) {
        m_ownerStrip = ownerStrip();
        m_column->addWidget(m_ownerStrip);
    }
    VehicleCard::Actions actions;
    actions.onEdit = [this] { edit(); };
    actions.onDelete = [this] { confirmDeletion(); };
    actions.onNewJob = [this] { newJob(); };
    // showJob() does nothing without a maker of job pages, so in that case the action is left
    // empty.
    if (m_wiring.views.jobPage)
        actions.onOpenJob = [this](const std::shared_ptr<Job>& job) { showJob(job); };
    m_card = new VehicleCard(m_environment, m_wiring, m_vehicle, std::move(actions), content);
    m_column->addWidget(m_card);
    m_column->addStretch();
    // The 56 is the column's left and right margins, 28 each: 1156 in all leaves 1100 for the
    // card.
    LeadingColumn::install(m_root, content, 1100 + 56);
}

// The vehicle must have a client, since the owner is used without a test; rebuild() checks this
// before both of its calls. The strip is made without a parent and gets one when it is put in the
// column.
QWidget* VehicleDetailPane::ownerStrip()
{
    const auto owner = m_vehicle->client();
    auto* strip = new CardModifier(12);
    strip->setObjectName(QStringLiteral("ownerStrip"));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Avatar(owner->initials(), 36, strip), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        KitLabel::make(QStringLiteral("PROPRIÉTAIRE"), Fonts::font(10, Fonts::heavy), Theme::textMuted(), strip));
    auto* name = KitLabel::make(owner->fullName(), Fonts::font(14, QFont::Bold), Qt::white, strip);
    name->setObjectName(QStringLiteral("ownerName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    QStringList reach;
    for (const QString& part : {owner->phone(), owner->email()}) {
        if (!part.isEmpty())
            reach << part;
    }
    auto* contact = KitLabel::make(reach.join(QStringLiteral(" · ")), Fonts::font(12), Theme::textSecondary(), strip);
    contact->setObjectName(QStringLiteral("ownerContact"));
    // The owner's name and ways to reach him are read whole, over two lines when the strip is narrow.
    contact->setWordWrap(true);
    texts->addWidget(contact);
    row->addLayout(texts, 1);
    auto* open = new QPushButton(QStringLiteral("Fiche client"), strip);
    open->setObjectName(QStringLiteral("openClient"));
    GhostButtonStyle::apply(open, QStringLiteral("arrow.right"));
    connect(open, &QPushButton::clicked, this, [this, weak = std::weak_ptr<Client>(owner)] {
        if (const auto client = weak.lock(); client && !client->isDeleted())
            m_navigator->open(client);
    });
    row->addWidget(open, 0, Qt::AlignVCenter);
    strip->contentLayout()->addLayout(row);
    return strip;
}

void VehicleDetailPane::showJob(const std::shared_ptr<Job>& job)
{
    if (!m_wiring.views.jobPage || !job || job->isDeleted())
        return;
    // The page's delete callback holds the job weakly, so the callback alone does not keep it
    // alive, and does nothing once it is gone.
    const std::weak_ptr<Job> weak = job;
    PageStack::Page page = m_wiring.views.jobPage(
        job,
        [this, weak] {
            if (const auto doomed = weak.lock())
                deleteJob(doomed);
        },
        m_stack->pageParent());
    // A page that names no record is given the job, so each page pushed here carries its record,
    // as the root carries the vehicle.
    if (!page.record)
        page.record = job;
    m_stack->push(page);
}

void VehicleDetailPane::newJob()
{
    auto job = std::make_shared<Job>();
    job->setMileage(m_vehicle->mileage());
    // The job is attached to the vehicle before its page is made, so the page does not open on a
    // job without an owner.
    m_vehicle->appendJob(job);
    showJob(job);
}

// Goes back until only the root is left: from a depth of 3, back() is called twice. The delayed
// call captures the job and the context but not the pane, which may be gone by then; the shared
// pointer keeps the job alive until it is removed.
void VehicleDetailPane::deleteJob(const std::shared_ptr<Job>& job)
{
    while (m_stack->depth() > 1)
        m_stack->back();
    ModelContext* context = m_context;
    m_environment.delay(jobDeletionDelay, context, [job, context] { Library::remove(job, *context); });
}

void VehicleDetailPane::edit()
{
    // An editor still open is replaced, not stacked. One that was closed has deleted itself, which
    // leaves the pointer null and this line without effect.
    delete m_editor;
    m_editor = new VehicleEditor(m_vehicle, this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->open();
}

void VehicleDetailPane::confirmDeletion()
{
    delete m_deletionDialog;
    m_deletionDialog = VehicleDeletion::ask(this, [this] {
        // onDeleted may destroy the pane, after which no member can be read. The vehicle, the
        // context and the delay are therefore copied to locals first, and the lines after the call
        // use only those.
        const auto doomed = m_vehicle;
        ModelContext* context = m_context;
        const AppServices::Delay delay = m_environment.delay;
        if (m_onDeleted)
            m_onDeleted();
        delay(vehicleDeletionDelay, context, [doomed, context] { Library::remove(doomed, *context); });
    });
}
