/*
 * Paints a job as one row and answers the pointer over it. Both paint and helpAt get their
 * rectangles from geometryOf, so the area that shows the price's help is the one where the price
 * was drawn. Neither reads the widget's own fields; the event handlers pass those in. The layout
 * works from the right edge inwards, and the texts get the width that is left.
 */
#include "JobRow.h"

#include "kit/FileBadge.h"
#include "kit/Fonts.h"
#include "kit/StatusBadge.h"
#include "kit/Theme.h"

#include "model/Job.h"
#include "model/ModelContext.h"
#include "platform/LocaleFormat.h"
#include "queries/JobList.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <optional>

namespace {

constexpr qreal spacing = 12;
constexpr qreal dateWidth = 46;
constexpr qreal badgeSpacing = 4;

// Used both to measure the price and to draw it; the two must agree for the text to fit its box.
QFont priceFont()
{
    return Fonts::font(12, QFont::Bold);
}

// Where each part of a row goes, from the right edge leftwards, the texts taking what is left.
struct Geometry {
    QRectF date;
    QRectF texts;
    QRectF original;
    QRectF modified;
    // Set exactly when the job has a price text, which is why paint() may read it after testing
    // the text alone.
    std::optional<QRectF> price;
    QRectF status;
};

// Takes the right edge and centres the box on the row's height, so parts can be chained from right
// to left.
QRectF centred(qreal right, const QSizeF& size, const QRectF& row)
{
    return QRectF(QPointF(right - size.width(), row.center().y() - size.height() / 2), size);
}

// The texts take what the parts at the right leave them, from the date block to the first of those parts.
void placeTexts(Geometry& at, const QRectF& row, qreal partsLeft)
{
    at.date = QRectF(row.left(), row.top(), dateWidth, row.height());
    const qreal textsLeft = at.date.right() + spacing;
    // Never negative on a narrow row. With the row starting at 6, the date ends at 52 and the
    // texts begin at 64; parts starting at 200 leave them 124, and parts starting at 70 would
    // leave -6, which becomes 0.
    at.texts = QRectF(textsLeft, row.top(), qMax<qreal>(0, partsLeft - spacing - textsLeft), row.height());
}

std::optional<QSizeF> priceSize(const std::optional<QString>& price)
{
    if (!price)
        return std::nullopt;
    // One unit wider than the measured text, with a fixed height that the stacked layout counts
    // on.
    return QSizeF(QFontMetricsF(priceFont()).horizontalAdvance(*price) + 1, 16);
}

// On one line: the file badges, the price and the status side by side.
Geometry besideGeometry(const QRectF& row, const Job& job, const std::optional<QString>& price)
{
    Geometry at;
    at.status = centred(row.right(), StatusBadge::size(job.jobStatus()), row);
    // The right edge for the next part. It moves left past the price only if there is one, so a
    // missing price leaves no hole.
    qreal right = at.status.left() - spacing;
    if (const auto size = priceSize(price)) {
        at.price = centred(right, *size, row);
        right = at.price->left() - spacing;
    }
    at.modified = centred(right, FileBadge::size(FileKind::modified), row);
    at.original = centred(at.modified.left() - badgeSpacing, FileBadge::size(FileKind::original), row);
    placeTexts(at, row, at.original.left());
    return at;
}

// Two stacked columns, the original over the modified badge and the price over the status, so that the vehicle, the
// client and the job's title keep the width.
Geometry stackedGeometry(const QRectF& row, const Job& job, const std::optional<QString>& price)
{
    Geometry at;
    const QSizeF status = StatusBadge::size(job.jobStatus());
    const auto priced = priceSize(price);
    // The wider of price and status sets the column, so the file badges clear both.
    const qreal rightWidth = std::max(status.width(), priced ? priced->width() : 0);
    // Centres price and status as one block. With a status 20 high, the price's 16 and the gap of
    // 4 make 40, so the block starts 20 above the centre and the status begins at the centre.
    // Without a price the status is centred alone.
    qreal top = row.center().y() - (status.height() + (priced ? priced->height() + badgeSpacing : 0)) / 2;
    if (priced) {
        at.price = QRectF(QPointF(row.right() - priced->width(), top), *priced);
        top += priced->height() + badgeSpacing;
    }
    at.status = QRectF(QPointF(row.right() - status.width(), top), status);
    const qreal right = row.right() - rightWidth - spacing;
    const QSizeF original = FileBadge::size(FileKind::original);
    const QSizeF modified = FileBadge::size(FileKind::modified);
    top = row.center().y() - (original.height() + badgeSpacing + modified.height()) / 2;
    at.original = QRectF(QPointF(right - original.width(), top), original);
    at.modified = QRectF(QPointF(right - modified.width(), top + original.height() + badgeSpacing), modified);
    // The badges are aligned at the right and may differ in width, so the texts stop at the one
    // reaching furthest left.
    placeTexts(at, row, std::min(at.original.left(), at.modified.left()));
    return at;
}

// Painting and hit testing must pass the same rectangle, price and showVehicle, or the parts found
// will not be the parts drawn.
Geometry geometryOf(const QRect& rect, const Job& job, const std::optional<QString>& price, bool showVehicle)
{
    const QRectF row = QRectF(rect).adjusted(6, 0, -6, 0);
    return showVehicle ? stackedGeometry(row, job, price) : besideGeometry(row, job, price);
}

void drawLine(
    QPainter& painter, qreal left, qreal top, qreal width, const QFont& font, const QColor& colour, const QString& text)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(text, Qt::ElideRight, width));
}

// Stacks lines of text centred vertically in the rectangle, gap points apart.
void drawLines(QPainter& painter, const QRectF& rect, qreal gap, const QList<std::tuple<QFont, QColor, QString>>& lines)
{
    qreal height = 0;
    for (const auto& [font, colour, text] : lines)
        height += QFontMetricsF(font).height();
    // Gaps lie between lines only: three lines with a gap of 3 add 6, a single line adds none, and
    // the lower bound of 0 covers an empty list.
    height += gap * qreal(qMax<qsizetype>(0, lines.size() - 1));
    // Lines taller than the rectangle together overflow it equally above and below.
    qreal top = rect.center().y() - height / 2;
    for (const auto& [font, colour, text] : lines) {
        drawLine(painter, rect.left(), top, rect.width(), font, colour, text);
        top += QFontMetricsF(font).height() + gap;
    }
}

} // namespace

// The row shares ownership of its job, so the job outlives any repaint. A null job is allowed: the
// row keeps its height but paints nothing and shows no help.
JobRow::JobRow(std::shared_ptr<Job> job, bool showVehicle, QWidget* parent)
    : QWidget(parent), m_job(std::move(job)), m_showVehicle(showVehicle)
{
    setObjectName(QStringLiteral("jobRow"));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on showVehicle alone, so a change in the job needs a repaint and no new
    // layout.
    setFixedHeight(rowHeight(m_showVehicle));
    Theme::repaintOnChange(this);
    // The row follows its job, vehicle, client and files while it is shown.
    if (ModelContext* context = m_job ? m_job->modelContext() : nullptr)
        connect(context, &ModelContext::contentChanged, this, [this] { update(); });
}

// The fixed height has to change with the flag, since the layout with the vehicle stacks three
// lines of text where the other has one.
void JobRow::setShowVehicle(bool showVehicle)
{
    m_showVehicle = showVehicle;
    setFixedHeight(rowHeight(m_showVehicle));
    update();
}

QSize JobRow::sizeHint() const
{
    return QSize(360, rowHeight(m_showVehicle));
}

// Draws into any painter and rectangle, and restores the painter's state at the end. The price
// text is fetched once and used for both the geometry and the drawing.
void JobRow::paint(QPainter& painter, const QRect& rect, const Job& job, bool showVehicle)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const std::optional<QString> price = JobList::priceText(job);
    const Geometry at = geometryOf(rect, job, price, showVehicle);

    drawLines(painter, at.date, 0,
        {{Fonts::font(18, QFont::Black, true), QColor(Qt::white), JobList::dayText(job, LocaleFormat::belgianFrench)},
            {Fonts::font(9, QFont::Bold), Theme::textMuted(), JobList::monthText(job)}});

    if (showVehicle)
        drawLines(painter, at.texts, 3,
            {{Fonts::font(13, QFont::Bold), QColor(Qt::white), JobList::vehicleName(job)},
                {Fonts::font(11), Theme::textSecondary(), JobList::ownerLine(job)},
                {Fonts::font(11), Theme::textMuted(), job.title()}});
    else
        drawLines(painter, at.texts, 3, {{Fonts::font(13, Fonts::semibold), QColor(Qt::white), job.title()}});

    FileBadge::paint(painter, at.original, FileKind::original, job.hasOriginal());
    FileBadge::paint(painter, at.modified, FileKind::modified, job.hasModified());
    if (price) {
        painter.setFont(priceFont());
        // White once paid, the accent colour while payment is open.
        painter.setPen(job.paid() ? QColor(Qt::white) : Theme::accent());
        painter.drawText(*at.price, Qt::AlignRight | Qt::AlignVCenter, *price);
    }
    StatusBadge::paint(painter, at.status, job.jobStatus());
    painter.restore();
}

// The point is in the same coordinates as the rectangle. An empty result means that no help
// belongs there, either because the job has no price or because the point lies outside it.
QString JobRow::helpAt(const QRect& rect, const Job& job, bool showVehicle, const QPoint& point)
{
    const std::optional<QString> price = JobList::priceText(job);
    const Geometry at = geometryOf(rect, job, price, showVehicle);
    if (at.price && at.price->contains(point))
        return JobList::priceHelp(job);
    return {};
}

bool JobRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_job) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(rect(), *m_job, m_showVehicle, help->pos());
        // Hides a tip still showing from the price when the pointer now rests elsewhere in the
        // row.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is reported as handled, so QWidget's own tooltip handling does not run.
        return true;
    }
    return QWidget::event(event);
}

void JobRow::paintEvent(QPaintEvent*)
{
    if (!m_job)
        return;
    QPainter painter(this);
    paint(painter, rect(), *m_job, m_showVehicle);
}

void JobRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget under the press also receives the release, wherever that happens, so dragging out
    // of the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
