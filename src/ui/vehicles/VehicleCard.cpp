#include "VehicleCard.h"

#include "jobs/JobRow.h"
#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/InfoRow.h"
#include "kit/KitLabel.h"
#include "kit/RaisedLink.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "library/PowerCurve.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/LocaleFormat.h"
#include "print/PDFRenderer.h"
#include "print/PowerCurvePDF.h"
#include "print/PowerCurveSheet.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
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
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::accent(), 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        Icons::paint(painter, rect(), u"car.side.fill", Theme::accent(), 22);
    }
};

} // namespace

VehicleCard::VehicleCard(
    const AppEnvironment& environment, std::shared_ptr<Vehicle> vehicle, Actions actions, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_vehicle(std::move(vehicle)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("vehicleCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new CardModifier(18, this);
    outer->addWidget(frame);
    auto* stack = frame->contentLayout();
    stack->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setAlignment(Qt::AlignTop);
    auto* badge = new IconBadge(frame);
    top->addWidget(badge, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* name = KitLabel::make(m_vehicle->displayName(), Fonts::font(18, QFont::Black, true), Qt::white, frame);
    name->setObjectName(QStringLiteral("vehicleName"));
    first->addWidget(name);
    if (!m_vehicle->plate().isEmpty()) {
        auto* plate = KitLabel::make(m_vehicle->plate().toUpper(), QFont(), QColor::fromRgbF(0.6f, 0.05f, 0.1f), frame);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(11);
        mono.setBold(true);
        plate->setFont(mono);
        plate->setObjectName(QStringLiteral("plateBadge"));
        // A plate is never elided: the name beside it gives way.
        plate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        plate->setStyleSheet(plate->styleSheet()
            + QStringLiteral("background: %1; border-radius: 3px; padding: 2px 6px;")
                  .arg(Theme::withOpacity(Qt::white, 0.9).name(QColor::HexArgb)));
        first->addWidget(plate);
    }
    first->addStretch();
    lines->addLayout(first);
    auto* technical = KitLabel::make(technicalLine(*m_vehicle), Fonts::font(13), Theme::textSecondary(), frame);
    technical->setObjectName(QStringLiteral("technicalLine"));
    lines->addWidget(technical);
    top->addLayout(lines, 1);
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

    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    facts->setAlignment(Qt::AlignTop);
    const auto fact = [&](const QString& objectName, const QString& label, const QString& value) {
        auto* row = new InfoRow(label, value, frame);
        row->setObjectName(objectName);
        facts->addWidget(row, 0, Qt::AlignTop);
    };
    fact(QStringLiteral("vinRow"), QStringLiteral("VIN"), m_vehicle->vin());
    fact(QStringLiteral("ecuRow"), QStringLiteral("Calculateur moteur"), m_vehicle->ecu());
    fact(QStringLiteral("tcuRow"), QStringLiteral("Calculateur boîte"), m_vehicle->tcu());
    fact(QStringLiteral("stockPowerRow"), QStringLiteral("Origine"), stockPower(*m_vehicle));
    fact(QStringLiteral("mileageRow"), QStringLiteral("Kilométrage"), mileageText(m_vehicle->mileage()));
    facts->addStretch();
    stack->addLayout(facts);

    const EmbeddedViews& views = m_environment.views;
    const FileOwner owner(m_vehicle);
    stack->addWidget(divider(frame));
    stack->addWidget(heading(QStringLiteral("FICHIERS DU VÉHICULE"), frame));
    if (views.fileZone) {
        auto* zones = new QHBoxLayout;
        zones->setSpacing(12);
        zones->setAlignment(Qt::AlignTop);
        zones->addWidget(views.fileZone(owner, FileKind::original), 1);
        auto* arrow = new QVBoxLayout;
        arrow->addSpacing(40);
        auto* symbol = new SymbolView(QStringLiteral("arrow.right"), Theme::accent, 18, frame);
        symbol->setObjectName(QStringLiteral("filesArrow"));
        arrow->addWidget(symbol);
        arrow->addStretch();
        zones->addLayout(arrow);
        zones->addWidget(views.fileZone(owner, FileKind::modified), 1);
        stack->addLayout(zones);
    }
    if (views.knownFileBanner)
        stack->addWidget(views.knownFileBanner(owner));
    if (views.compareBar)
        stack->addWidget(views.compareBar(owner));
    if (views.photoAlbum) {
        stack->addWidget(divider(frame));
        stack->addWidget(views.photoAlbum(m_vehicle));
    }
    stack->addWidget(divider(frame));

    auto* jobsRow = new QHBoxLayout;
    auto* jobs = heading(jobsHeading(*m_vehicle), frame);
    jobs->setObjectName(QStringLiteral("jobsHeading"));
    jobsRow->addWidget(jobs);
    jobsRow->addStretch();
    const auto chosen = curveJob(*m_vehicle);
    if (chosen && m_environment.panels && m_environment.workspace) {
        m_curveButton = new QPushButton(QStringLiteral("Courbe de puissance"), frame);
        m_curveButton->setObjectName(QStringLiteral("powerCurve"));
        m_curveButton->setToolTip(curveHelp(*chosen));
        GhostButtonStyle::apply(m_curveButton, QStringLiteral("chart.xyaxis.line"));
        const std::weak_ptr<Job> weak = chosen;
        connect(m_curveButton, &QPushButton::clicked, this, [this, weak] {
            if (const auto job = weak.lock(); job && !job->isDeleted())
                exportCurve(job, m_environment);
        });
        jobsRow->addWidget(m_curveButton);
    }
    if (m_actions.onNewJob) {
        auto* newJob = new QPushButton(QStringLiteral("Nouvelle reprogrammation"), frame);
        newJob->setObjectName(QStringLiteral("newJob"));
        GhostButtonStyle::apply(newJob, QStringLiteral("bolt.fill"));
        connect(newJob, &QPushButton::clicked, this, [this] { m_actions.onNewJob(); });
        jobsRow->addWidget(newJob);
    }
    stack->addLayout(jobsRow);

    for (const auto& job : m_vehicle->sortedJobs()) {
        auto* row = new RaisedLink(new JobRow(job, false), bool(m_actions.onOpenJob), frame);
        row->setObjectName(QStringLiteral("jobLink"));
        const std::weak_ptr<Job> weak = job;
        connect(row, &RaisedLink::clicked, this, [this, weak] {
            if (const auto opened = weak.lock(); opened && !opened->isDeleted())
                m_actions.onOpenJob(opened);
        });
        stack->addWidget(row);
    }
}

QString VehicleCard::technicalLine(const Vehicle& vehicle)
{
    QStringList parts;
    const QString year = vehicle.year() ? QString::number(*vehicle.year()) : QString();
    for (const QString& part : {vehicle.engine(), year, vehicle.fuel(), vehicle.gearbox()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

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
    if (!mileage)
        return {};
    return LocaleFormat::wholeNumber(*mileage, LocaleFormat::Grouping::locale, locale) + QStringLiteral(" km");
}

QString VehicleCard::jobsHeading(const Vehicle& vehicle)
{
    return QStringLiteral("INTERVENTIONS (") + QString::number(vehicle.jobs().size()) + QStringLiteral(")");
}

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

QCoro::Task<void> VehicleCard::exportCurve(std::shared_ptr<Job> job, AppEnvironment environment)
{
    // The figures may have changed since the card was drawn.
    std::optional<PowerCurve> curve = PowerCurve::make(*job);
    if (!curve || !environment.panels || !environment.workspace)
        co_return;
    const PowerCurveSheet sheet = PowerCurveSheet::standard(job, std::move(*curve));
    const FileResult<void> written = co_await PDFRenderer::exportPage(
        sheet.view(), PDFRenderer::a4, PowerCurvePDF::defaultName(*job), *environment.panels, *environment.workspace);
    if (!written && environment.alert)
        environment.alert(written.error().message());
}
