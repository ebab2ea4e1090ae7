/*
 * Builds the card once in the constructor, with its texts empty, and fills it through refresh(),
 * which can run again whenever the vehicle or its jobs change. Static functions turn the vehicle
 * into the texts shown and choose the job for the power curve; refresh() puts their results in the
 * widgets. The plate and the curve button come and go, so each is held by a QPointer: deleting one
 * clears its pointer, and a later refresh can make it again. The job rows are replaced as a whole,
 * and only when the list differs from the one last shown.
 */
#include "VehicleCard.h"

#include "files/FileSection.h"
#include "kit/CardModifier.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/InfoRow.h"
#include "kit/JobRow.h"
#include "kit/KitLabel.h"
#include "kit/RaisedLink.h"
#include "kit/Theme.h"

#include "library/PowerCurve.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/LocaleFormat.h"
#include "print/PowerCurvePDF.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QString grouped(qint64 number, const QLocale& locale)
{
    const QLocale& grouping = locale.language() == QLocale::C ? LocaleFormat::belgianFrench : locale;
    return LocaleFormat::wholeNumber(number, LocaleFormat::Grouping::locale, grouping);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // HexArgb writes the colour with its alpha; the default form of name() would drop it and draw
    // a translucent border opaque.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::border().name(QColor::HexArgb)));
    return line;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return KitLabel::make(text, Fonts::font(10, Fonts::heavy), Theme::textMuted(), parent);
}

// The car symbol on a pale accent square; both follow the branding's accent.
class IconBadge final : public QWidget {
public:
    explicit IconBadge(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(44, 44);
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The accent is read at each paint and kept nowhere, so a repaint is enough to take up a
        // new one.
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::accent(), 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        Icons::paint(painter, rect(), u"car.side.fill", Theme::accent(), 22);
    }
};

} // namespace

// Lays the card out from top to bottom: identity, facts, file zones, album, jobs. The buttons for
// editing, deleting and adding a job are made only when their action is set, so their click
// handlers call it without testing it again. refresh() must stay the last call, as it writes to
// the labels and layouts made before it.
VehicleCard::VehicleCard(const AppServices& environment, const ScreenWiring& wiring, std::shared_ptr<Vehicle> vehicle,
    Actions actions, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_vehicle(std::move(vehicle)),
      m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("vehicleCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new CardModifier(18, this);
    outer->addWidget(frame);
    auto* stack = frame->contentLayout();
    stack->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* badge = new IconBadge(frame);
    top->addWidget(badge, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_name = KitLabel::make(QString(), Fonts::font(18, QFont::Black, true), Qt::white, frame);
    m_name->setObjectName(QStringLiteral("vehicleName"));
    m_name->setWordWrap(true);
    first->addWidget(m_name, 1);
    // Kept for refresh(), which inserts the plate at index 1, just after the name.
    m_firstLine = first;
    lines->addLayout(first);
    m_technical = KitLabel::make(QString(), Fonts::font(13), Theme::textSecondary(), frame);
    m_technical->setObjectName(QStringLiteral("technicalLine"));
    m_technical->setWordWrap(true);
    lines->addWidget(m_technical);
    top->addLayout(lines, 1);
    // Takes up the spare height, so the name and the technical line stay together at the top when
    // the badge or a button beside them is taller.
    lines->addStretch(1);
    if (m_actions.onEdit) {
        auto* edit
            = new IconButton(QStringLiteral("pencil"), QStringLiteral("Modifier le véhicule"), std::nullopt, frame);
        edit->setObjectName(QStringLiteral("editVehicle"));
        connect(edit, &QAbstractButton::clicked, this, [this] { m_actions.onEdit(); });
        top->addWidget(edit, 0, Qt::AlignTop);
    }
    if (m_actions.onDelete) {
        auto* remove = new IconButton(
            QStringLiteral("trash"), QStringLiteral("Supprimer le véhicule"), IconButton::Role::destructive, frame);
        remove->setObjectName(QStringLiteral("deleteVehicle"));
        connect(remove, &QAbstractButton::clicked, this, [this] { m_actions.onDelete(); });
        top->addWidget(remove, 0, Qt::AlignTop);
    }
    stack->addLayout(top);

    // The facts stand side by side while the card is wide enough for them whole, and go on to a second line
    // rather than be cut.
    auto* factsBox = new QWidget(frame);
    factsBox->setObjectName(QStringLiteral("vehicleFacts"));
    auto* facts = new FlowLayout(factsBox, 16, 10);
    facts->setContentsMargins(0, 0, 0, 0);
    // Makes a labelled row with an empty value, adds it to the flow and returns it; refresh() sets
    // the value later through the member that keeps it.
    const auto fact = [&](const QString& objectName, const QString& label) {
        auto* row = new InfoRow(label, QString(), factsBox);
        row->setObjectName(objectName);
        facts->addWidget(row);
        return row;
    };
    m_vin = fact(QStringLiteral("vinRow"), QStringLiteral("VIN"));
    m_ecu = fact(QStringLiteral("ecuRow"), QStringLiteral("Calculateur moteur"));
    m_tcu = fact(QStringLiteral("tcuRow"), QStringLiteral("Calculateur boîte"));
    m_stockPower = fact(QStringLiteral("stockPowerRow"), QStringLiteral("Origine"));
    m_mileage = fact(QStringLiteral("mileageRow"), QStringLiteral("Kilométrage"));
    stack->addWidget(factsBox);

    const EmbeddedViews& views = m_wiring.views;
    stack->addWidget(divider(frame));
    stack->addWidget(heading(QStringLiteral("FICHIERS DU VÉHICULE"), frame));
    FileSection::add(*stack, views, FileOwner(m_vehicle), {.sameHeight = true});
    // The album's divider is added with the album. Without one, the divider that follows this
    // block is the only line between the files and the jobs.
    if (views.photoAlbum) {
        stack->addWidget(divider(frame));
        stack->addWidget(views.photoAlbum(m_vehicle));
    }
    stack->addWidget(divider(frame));

    auto* jobsRow = new QHBoxLayout;
    m_jobsHeading = heading(QString(), frame);
    m_jobsHeading->setObjectName(QStringLiteral("jobsHeading"));
    // Beside its buttons on a narrow card, the heading goes over two lines rather than end in "…".
    m_jobsHeading->setWordWrap(true);
    jobsRow->addWidget(m_jobsHeading);
    jobsRow->addStretch();
    // The row holds two items at this point, the heading at 0 and the stretch at 1. refresh()
    // inserts the curve button at 2, which places it before the new-job button added below;
    // another item put in ahead of them would shift that index.
    m_jobsLine = jobsRow;
    if (m_actions.onNewJob) {
        auto* newJob = new QPushButton(QStringLiteral("Nouvelle reprogrammation"), frame);
        newJob->setObjectName(QStringLiteral("newJob"));
        GhostButtonStyle::apply(newJob, QStringLiteral("bolt.fill"));
        connect(newJob, &QPushButton::clicked, this, [this] { m_actions.onNewJob(); });
        jobsRow->addWidget(newJob);
    }
    stack->addLayout(jobsRow);
    // The job rows have a layout of their own, so refresh() can replace them without counting the
    // card's other items. Taking the card's spacing keeps them as far apart as its other parts.
    m_jobRows = new QVBoxLayout;
    m_jobRows->setContentsMargins(0, 0, 0, 0);
    m_jobRows->setSpacing(stack->spacing());
    stack->addLayout(m_jobRows);
    refresh();
}

// Brings the texts, the plate, the curve button and the job rows in line with the vehicle. A
// deleted vehicle is not read: the card stays as it was last filled.
void VehicleCard::refresh()
{
    if (m_vehicle->isDeleted())
        return;
    m_name->setText(m_vehicle->displayName());
    if (m_vehicle->plate().isEmpty()) {
        // With no label this deletes null, which does nothing; with one, the QPointer becomes null
        // and a plate entered later gets a new label.
        delete m_plate;
    } else {
        if (!m_plate) {
            m_plate = KitLabel::make(
                QString(), Fonts::monospaced(11, QFont::Bold), QColor::fromRgbF(0.6f, 0.05f, 0.1f), this);
            m_plate->setObjectName(QStringLiteral("plateBadge"));
            // A plate is never elided: the name beside it gives way.
            m_plate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // setStyleSheet replaces the whole sheet, so the badge's rules are added to those the
            // label already has instead of being set alone.
            m_plate->setStyleSheet(m_plate->styleSheet()
                + QStringLiteral("background: %1; border-radius: 3px; padding: 2px 6px;")
                      .arg(Theme::withOpacity(Qt::white, 0.9).name(QColor::HexArgb)));
            m_firstLine->insertWidget(1, m_plate);
        }
        m_plate->setText(m_vehicle->plate().toUpper());
    }
    m_technical->setText(technicalLine(*m_vehicle));
    m_vin->setValue(m_vehicle->vin());
    m_ecu->setValue(m_vehicle->ecu());
    m_tcu->setValue(m_vehicle->tcu());
    m_stockPower->setValue(stockPower(*m_vehicle));
    m_mileage->setValue(mileageText(m_vehicle->mileage()));
    m_jobsHeading->setText(jobsHeading(*m_vehicle));

    const auto chosen = curveJob(*m_vehicle);
    // The click handler reads this member and not a captured job, so a button that already exists
    // exports the newly chosen job without being connected again. The weak pointer does not keep
    // the job alive for the button.
    m_curveJob = chosen;
    // exportCurve() gives up without the panels or the workspace, so the button is removed in that
    // case too, as when no job makes a curve.
    if (!chosen || !m_environment.panels || !m_environment.workspace) {
        delete m_curveButton;
    } else {
        if (!m_curveButton) {
            m_curveButton = new QPushButton(QStringLiteral("Courbe de puissance"), this);
            m_curveButton->setObjectName(QStringLiteral("powerCurve"));
            GhostButtonStyle::apply(m_curveButton, QStringLiteral("chart.xyaxis.line"));
            connect(m_curveButton, &QPushButton::clicked, this, [this] {
                if (const auto job = m_curveJob.lock(); job && !job->isDeleted())
                    exportCurve(job, m_environment);
            });
            // After the heading and its stretch.
            m_jobsLine->insertWidget(2, m_curveButton);
        }
        m_curveButton->setToolTip(curveHelp(*chosen));
    }

    // The rows are made again only when the jobs or their order changed; a row paints its job as it is now.
    const QList<std::shared_ptr<Job>> jobs = m_vehicle->sortedJobs();
    // The raw pointers serve only to compare identity and order with the last refresh and are
    // never dereferenced. Jobs A, B shown before and B, A now count as a change; the same two in
    // the same order, with other figures inside, do not.
    QList<const Job*> order;
    for (const auto& job : jobs)
        order << job.get();
    if (order == m_shownJobs) {
        for (QWidget* row : std::as_const(m_rows))
            row->update();
        return;
    }
    m_shownJobs = order;
    // deleteLater lets a row that is still handling an event finish with it. Until it goes, the
    // row is out of the layout and hidden, so it does not show beside its replacement.
    for (QWidget* row : std::as_const(m_rows)) {
        m_jobRows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const auto& job : jobs) {
        auto* row = new RaisedLink(new JobRow(job, false), bool(m_actions.onOpenJob), this);
        row->setObjectName(QStringLiteral("jobLink"));
        // The connection does not keep the job alive: a click on a row whose job is gone or marked
        // deleted opens nothing.
        const std::weak_ptr<Job> weak = job;
        connect(row, &RaisedLink::clicked, this, [this, weak] {
            if (const auto opened = weak.lock(); opened && !opened->isDeleted())
                m_actions.onOpenJob(opened);
        });
        m_jobRows->addWidget(row);
        m_rows << row;
    }
}

VehicleCardView VehicleCard::embed(const AppServices& environment, const ScreenWiring& wiring,
    std::shared_ptr<Vehicle> vehicle, Actions actions, QWidget* parent)
{
    auto* card = new VehicleCard(environment, wiring, std::move(vehicle), std::move(actions), parent);
    // The function holds the card by a QPointer and not as its owner, so the embedding screen may
    // keep it and call it after the card is destroyed, with no effect.
    return {card, [shown = QPointer<VehicleCard>(card)] {
                if (shown)
                    shown->refresh();
            }};
}

// The year becomes text first, so that one test for empty text serves all four parts. An engine
// "2.0", the year 2018, no fuel and a gearbox "DSG" give "2.0 · 2018 · DSG", with no doubled
// separator where the fuel is missing.
QString VehicleCard::technicalLine(const Vehicle& vehicle)
{
    QStringList parts;
    const QString year = vehicle.year() ? QString::number(*vehicle.year()) : QString();
    for (const QString& part : {vehicle.engine(), year, vehicle.fuel(), vehicle.gearbox()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

// Each figure is tested for being present, not for being above zero: a stored 0 is shown as "0
// ch".
QString VehicleCard::stockPower(const Vehicle& vehicle)
{
    QStringList parts;
    if (vehicle.stockHP())
        parts << QString::number(*vehicle.stockHP()) + QStringLiteral(" ch");
    if (vehicle.stockNm())
        parts << QString::number(*vehicle.stockNm()) + QStringLiteral(" Nm");
    return parts.join(QStringLiteral(" / "));
}

QString VehicleCard::mileageText(const std::optional<qint64>& mileage, const QLocale& locale)
{
    // Only a missing mileage gives an empty text; a mileage of 0 is a value and is formatted like
    // the others.
    if (!mileage)
        return {};
    return grouped(*mileage, locale) + QStringLiteral(" km");
}

QString VehicleCard::jobsHeading(const Vehicle& vehicle)
{
    return QStringLiteral("INTERVENTIONS (") + QString::number(vehicle.jobs().size()) + QStringLiteral(")");
}

// Goes through the jobs in the order sortedJobs() gives and stops at the first for which a curve
// can be made; the curve itself is thrown away. If the first of three jobs lacks the figures and
// the other two have them, the second is returned.
std::shared_ptr<Job> VehicleCard::curveJob(const Vehicle& vehicle)
{
    for (const auto& job : vehicle.sortedJobs())
        if (PowerCurve::make(*job))
            return job;
    return nullptr;
}

QString VehicleCard::curveHelp(const Job& job)
{
    return QStringLiteral("Courbe avant / après de la dernière reprogrammation (") + job.title() + QStringLiteral(")");
}

// Both parameters are taken by value because a coroutine keeps its own copies across the wait,
// where references could dangle. The card can be destroyed while the export is under way: the job
// stays alive through its shared pointer, and nothing here reads the card.
QCoro::Task<void> VehicleCard::exportCurve(std::shared_ptr<Job> job, AppServices environment)
{
    if (!environment.panels || !environment.workspace)
        co_return;
    const FileResult<void> written
        = co_await PowerCurvePDF::exportSheet(job, *environment.panels, *environment.workspace);
    if (!written && environment.alert)
        environment.alert(written.error().message());
}
