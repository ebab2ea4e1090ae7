/*
 * Lays out the one-page power-curve sheet as a tree of layout nodes and places it on a page. The
 * view keeps a copy of the sheet; when the page is drawn, draw calls body, which gathers the
 * header, logo, chart, vehicle details, peaks, gain and footer. The branding is read at that
 * moment, and a custom logo replaces the wordmark, the watermark and the fixed texts together. The
 * curve is the sheet's own copy, while the job is shared and its fields are read at drawing.
 */
#include "PowerCurveSheet.h"

#include "PagePalette.h"
#include "PowerCurveChart.h"
#include "WordmarkDrawing.h"

#include "account/Branding.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/HexColor.h"
#include "platform/LocaleFormat.h"

#include <cmath>

using namespace Layout;

namespace {

// Zero counts as a gain and shows as "+0".
QString signedNumber(qint64 value)
{
    // A loss keeps its own minus sign.
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

} // namespace

PowerCurveSheet::PowerCurveSheet(std::shared_ptr<const Job> job, PowerCurve curve, QColor ink, QColor grey)
    : m_job(std::move(job)), m_curve(std::move(curve)), m_ink(ink), m_grey(grey)
{
}

PowerCurveSheet PowerCurveSheet::standard(std::shared_ptr<const Job> job, PowerCurve curve)
{
    return PowerCurveSheet(std::move(job), std::move(curve), PagePalette::grey(0.1), PagePalette::grey(0.42));
}

PageView PowerCurveSheet::view() const
{
    // The closure holds its own copy of the sheet, so the view stays usable after this object is
    // gone; the copied shared pointer keeps the job alive.
    const PowerCurveSheet sheet = *this;
    return PageView([sheet](const QSizeF& size) { return sheet.draw(size); });
}

QString PowerCurveSheet::decimal(double value)
{
    return LocaleFormat::decimal(value, 1, 1);
}

// Gives the change relative to base as a signed whole percentage: 30 on 120 gives "+25 %", -15 on
// 150 gives "-10 %". A base below 1 gives an empty text instead of a division by zero.
QString PowerCurveSheet::percent(qint64 part, qint64 base)
{
    if (base < 1)
        return {};
    const auto rounded = qint64(std::round(double(part) / double(base) * 100));
    return signedNumber(rounded) + QStringLiteral(" %");
}

TextStyle PowerCurveSheet::style(double size, QFont::Weight weight, QColor color) const
{
    TextStyle result;
    result.size = size;
    result.weight = weight;
    // An invalid colour, such as a default-constructed one, stands for the sheet's ink, so callers
    // name a colour only when it differs.
    result.color = color.isValid() ? color : m_ink;
    return result;
}

DisplayList PowerCurveSheet::draw(const QSizeF& size) const
{
    DisplayList list;
    list.size = size;
    list.addShape(roundedRect(QRectF(QPointF(0, 0), size), 0), Qt::white);
    // Margins are 40 at the sides and 34 above and below, which leaves 515 × 774 points on an A4
    // page of 595 × 842.
    body()->place(QRectF(40, 34, size.width() - 80, size.height() - 68), list);
    return list;
}

NodePtr PowerCurveSheet::body() const
{
    const Branding& branding = Branding::shared();
    // Decides both the logo at the top and the watermark in the chart, so the two show the same
    // mark.
    const bool customLogo = !branding.logo().isNull();
    const NodePtr logo
        = customLogo ? image(branding.logo(), 220, 54, HAlign::center) : WordmarkDrawing::node(34, m_ink);

    PowerCurveChart chart{m_curve, m_ink, PagePalette::accent(), PagePalette::grey(0.82), branding.logo()};
    chart.wordmarkWatermark = !customLogo;
    // The chart is captured by value because the canvas draws later, when body has returned and
    // its locals are gone.
    const NodePtr chartNode
        = canvas(infinity, 440, [chart](DisplayList& list, const QRectF& rect) { chart.draw(list, rect); });

    TextStyle disclaimer = style(7, PrintFont::regular, m_grey);
    disclaimer.italic = true;
    const QString stage = m_job->stage();
    // A dash as the stage means that none is set, so the title falls back to the plain word.
    const QString tunedTitle = stage == QStringLiteral("—") ? QStringLiteral("REPROGRAMMATION")
                                                            : QStringLiteral("REPROG · ") + stage.toUpper();
    const NodePtr peaks = hstack({peaksBox(QStringLiteral("ORIGINE"), m_ink, PowerCurve::peaks(m_curve.stock)),
                                     peaksBox(tunedTitle, PagePalette::accent(), PowerCurve::peaks(m_curve.tuned)),
                                     frame(gainBox(), FrameStyle{.width = 104, .alignment = HAlign::leading})},
        14, VAlign::top);
    return vstack(
        {header(), gap(0, 26), fullWidth(logo, HAlign::center), gap(0, 18), padding(chartNode, QMarginsF(6, 0, 6, 0)),
            gap(0, 26), vehicleInfo(), gap(0, 14), peaks, spacer(16),
            fullWidth(text(QStringLiteral("Courbes indicatives, établies à partir des puissances et couples "
                                          "maximums d’origine et après reprogrammation. Elles illustrent le "
                                          "gain obtenu et ne remplacent pas un relevé sur banc de puissance."),
                disclaimer)),
            gap(0, 10), footer()},
        0, HAlign::leading);
}

NodePtr PowerCurveSheet::header() const
{
    const Branding& branding = Branding::shared();
    TextStyle over = style(8, PrintFont::medium, m_grey);
    over.letterSpacing = 2;
    over.wraps = false;
    TextStyle title = style(9, PrintFont::black);
    title.letterSpacing = 1;
    title.wraps = false;
    TextStyle right = style(9, PrintFont::heavy);
    right.italic = true;
    right.letterSpacing = 1;
    // With a logo but no company name the right side stays empty; the product's slogan appears
    // only without a logo.
    const QString rightText = !branding.logo().isNull() ? branding.companyName().value_or(QString()).toUpper()
                                                        : QStringLiteral("VOTRE MOTEUR MÉRITE UN PRÉPARATEUR.");
    const NodePtr group
        = hstack({rect(PagePalette::accent(), 3, 22),
                     vstack({text(QStringLiteral("COURBES"), over), text(QStringLiteral("DE PUISSANCE"), title)}, 0,
                         HAlign::leading)},
            8, VAlign::center);
    return hstack({group, spacer(), text(rightText, right)}, 8, VAlign::center);
}

// A missing value and an empty one both show as a dash, so the label keeps its row.
NodePtr PowerCurveSheet::infoLine(const QString& label, const std::optional<QString>& value) const
{
    const QString shown = value && !value->isEmpty() ? *value : QStringLiteral("—");
    return hstack({text(label + QStringLiteral(" :"), style(9, PrintFont::regular, m_grey)),
                      text(shown, style(9, PrintFont::bold))},
        4, VAlign::center);
}

NodePtr PowerCurveSheet::vehicleInfo() const
{
    const auto vehicle = m_job->vehicle();
    // Reads one text field of the vehicle through a pointer to its getter. Without a vehicle it
    // yields no value, which infoLine turns into a dash.
    const auto field = [&](const QString& (Vehicle::*getter)() const) -> std::optional<QString> {
        if (!vehicle)
            return std::nullopt;
        return ((*vehicle).*getter)();
    };
    const NodePtr left = vstack({infoLine(QStringLiteral("Marque"), field(&Vehicle::brand)),
                                    infoLine(QStringLiteral("Modèle"), field(&Vehicle::model)),
                                    infoLine(QStringLiteral("Motorisation"), field(&Vehicle::engine)),
                                    infoLine(QStringLiteral("Calculateur"), field(&Vehicle::ecu))},
        2, HAlign::leading);
    QList<NodePtr> rightRows;
    // Plate and client rows are left out when there is nothing to show, unlike the date and fuel
    // rows, which are added in every case.
    if (vehicle && !vehicle->plate().isEmpty())
        rightRows.append(infoLine(QStringLiteral("Plaque"), vehicle->plate().toUpper()));
    if (vehicle)
        if (const auto client = vehicle->client())
            rightRows.append(infoLine(QStringLiteral("Client"), client->fullName()));
    rightRows.append(infoLine(QStringLiteral("Date"), Format::date(m_job->date(), false)));
    rightRows.append(infoLine(QStringLiteral("Carburant"), field(&Vehicle::fuel)));
    return hstack({left, spacer(), vstack(rightRows, 2, HAlign::trailing)}, 8, VAlign::top);
}

NodePtr PowerCurveSheet::peaksBox(const QString& title, const QColor& color, const PowerCurve::Peaks& peaks) const
{
    QColor titleColor = Qt::white;
    const std::optional<QString>& accentHex = Branding::shared().accentHex();
    // The box in the ink colour keeps a white title. On another fill, a branding accent picks the
    // title colour that goes with it; the product accent keeps white.
    if (color != m_ink && accentHex)
        titleColor = HexColor::inkOn(*accentHex);
    TextStyle values = style(8.5, PrintFont::medium);
    values.design = PrintFont::Design::monospaced;
    const QString power = QStringLiteral("Pmax : ") + decimal(peaks.peakPowerHP) + QStringLiteral(" ch @ ")
        + QString::number(peaks.peakPowerRPM) + QStringLiteral(" tr/mn");
    const QString torque = QStringLiteral("Cmax : ") + decimal(peaks.peakTorqueNm) + QStringLiteral(" Nm @ ")
        + QString::number(peaks.peakTorqueRPM) + QStringLiteral(" tr/mn");
    return vstack(
        {background(
             padding(fullWidth(text(title, style(8, PrintFont::heavy, titleColor))), QMarginsF(8, 5, 8, 5)), color),
            background(padding(fullWidth(vstack({text(power, values), text(torque, values)}, 3)), 8),
                PagePalette::grey(0.96))},
        0, HAlign::leading);
}

NodePtr PowerCurveSheet::gainBox() const
{
    // The gain comes from the curve's own stock and tuned figures, not from the peaks of the
    // points shown in the boxes beside it. A loss gives a negative number.
    const qint64 powerGain = m_curve.tunedHP - m_curve.stockHP;
    const qint64 torqueGain = m_curve.tunedNm - m_curve.stockNm;
    TextStyle big = style(18, PrintFont::black, PagePalette::accent());
    big.italic = true;
    TextStyle medium = style(14, PrintFont::black, PagePalette::accent());
    medium.italic = true;
    // Power is set larger than torque. The last line puts the two percentages side by side, each
    // relative to its own stock figure.
    return vstack(
        {text(QStringLiteral("GAIN"), style(8, PrintFont::heavy, m_grey)),
            text(signedNumber(powerGain) + QStringLiteral(" ch"), big),
            text(signedNumber(torqueGain) + QStringLiteral(" Nm"), medium),
            text(percent(powerGain, m_curve.stockHP) + QStringLiteral(" · ") + percent(torqueGain, m_curve.stockNm),
                style(7.5, PrintFont::semibold, m_grey))},
        4, HAlign::leading);
}

NodePtr PowerCurveSheet::footer() const
{
    const Branding& branding = Branding::shared();
    // Follows the same rule as the header: with a logo the company name stands here, or nothing if
    // it is unset, and otherwise the product's web address.
    const QString footerText = !branding.logo().isNull() ? branding.companyName().value_or(QString()).toUpper()
                                                         : WordmarkDrawing::webAddress.toUpper();
    TextStyle footerStyle = style(8, PrintFont::heavy);
    footerStyle.letterSpacing = 2;
    footerStyle.wraps = false;
    return hstack({rect(PagePalette::accent(), infinity, 1.5), text(footerText, footerStyle),
                      rect(PagePalette::accent(), infinity, 1.5)},
        8, VAlign::center);
}
