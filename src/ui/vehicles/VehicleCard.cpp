#include "VehicleCard.h"

#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/InfoRow.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "model/Vehicle.h"
#include "platform/LocaleFormat.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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

} // namespace

VehicleCard::VehicleCard(const AppEnvironment&, std::shared_ptr<Vehicle> vehicle, Actions actions, QWidget* parent)
    : QWidget(parent), m_vehicle(std::move(vehicle)), m_actions(std::move(actions))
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
    auto* badge = new QLabel(frame);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(u"car.side.fill", Theme::accent(), 22, devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                             .arg(Theme::withOpacity(Theme::accent(), 0.12).name(QColor::HexArgb)));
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

    stack->addWidget(divider(frame));
    stack->addWidget(heading(QStringLiteral("FICHIERS DU VÉHICULE"), frame));
    stack->addWidget(divider(frame));

    auto* jobsRow = new QHBoxLayout;
    auto* jobs = heading(jobsHeading(*m_vehicle), frame);
    jobs->setObjectName(QStringLiteral("jobsHeading"));
    jobsRow->addWidget(jobs);
    jobsRow->addStretch();
    if (m_actions.onNewJob) {
        auto* newJob = new QPushButton(QStringLiteral("Nouvelle reprogrammation"), frame);
        newJob->setObjectName(QStringLiteral("newJob"));
        GhostButtonStyle::apply(newJob, QStringLiteral("bolt.fill"));
        connect(newJob, &QPushButton::clicked, this, [this] { m_actions.onNewJob(); });
        jobsRow->addWidget(newJob);
    }
    stack->addLayout(jobsRow);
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
