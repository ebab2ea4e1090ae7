/*
 * Shows the logo of the shared branding in two ways: the product logo is a child widget, the
 * workshop's own is painted by paintEvent(). refreshLogo() shows the child exactly when the
 * branding has no logo, so the two do not overlap. A drop loads nothing here: dropEvent() emits
 * the path, and the box changes once the branding reports a new logo.
 */
#include "LogoBox.h"

#include "kit/AppLogo.h"
#include "kit/Theme.h"

#include "account/Branding.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double radius = 12;
constexpr int logoPadding = 14;
constexpr int productPadding = 18;

} // namespace

LogoBox::LogoBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("logoBox"));
    setFixedSize(boxSize);
    setAcceptDrops(true);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(productPadding, productPadding, productPadding, productPadding);
    m_productLogo = AppLogo::fitting(QSizeF(boxSize - QSize(2 * productPadding, 2 * productPadding)), this);
    m_productLogo->setObjectName(QStringLiteral("productLogo"));
    auto* opacity = new QGraphicsOpacityEffect(m_productLogo);
    opacity->setOpacity(0.9);
    m_productLogo->setGraphicsEffect(opacity);
    layout->addWidget(m_productLogo, 0, Qt::AlignCenter);

    connect(&Branding::shared(), &Branding::logoChanged, this, &LogoBox::refreshLogo);
    refreshLogo();
}

// isVisible() would also be false while the box itself is not on screen; isHidden() tells the
// child's own state.
bool LogoBox::showsProductLogo() const
{
    return !m_productLogo->isHidden();
}

void LogoBox::refreshLogo()
{
    m_productLogo->setVisible(Branding::shared().logo().isNull());
    // Needed also when one own logo replaces another, as the child's visibility then stays the
    // same.
    update();
}

void LogoBox::setDropTargeted(bool targeted)
{
    if (m_dropTargeted == targeted)
        return;
    m_dropTargeted = targeted;
    update();
}

void LogoBox::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that carries no address is refused here, and then gets no leave event either.
    if (!event->mimeData()->hasUrls())
        return;
    setDropTargeted(true);
    event->acceptProposedAction();
}

void LogoBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void LogoBox::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight has to end here too.
    setDropTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(urls.constFirst().toLocalFile());
}

void LogoBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The border lies inside the edge: the path is inset by half the line's width.
    const double line = m_dropTargeted ? 2 : 1;
    const QRectF outline = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    shape.addRoundedRect(outline, radius - line / 2, radius - line / 2);
    painter.fillPath(shape, Theme::card());
    QPen pen(m_dropTargeted ? Theme::accent() : Theme::border(), line);
    // Dash lengths count in pen widths: 6 / 2 and 4 / 2 give 3 and 2, that is dashes of 6 pixels
    // and gaps of 4.
    if (m_dropTargeted)
        pen.setDashPattern({6 / line, 4 / line});
    painter.strokePath(shape, pen);

    const QImage& logo = Branding::shared().logo();
    if (logo.isNull())
        return;
    const QRectF area = QRectF(rect()).adjusted(logoPadding, logoPadding, -logoPadding, -logoPadding);
    // A logo of 400 by 100 is scaled by 0.48 to fit the area of 192 by 82: it becomes 192 by 48,
    // with its top at 55 - 24 = 31.
    QSizeF fitted = logo.deviceIndependentSize();
    fitted.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, logo);
}
