/*
 * Paints a wordmark, held as an unshown widget of fixed size, scaled to the wanted width. The
 * scale is derived from the two widths, and the height follows from it.
 */
#include "AppLogo.h"

#include "kit/Theme.h"
#include "kit/Wordmark.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr double referenceSize = 100;

} // namespace

AppLogo::AppLogo(double width, QWidget* parent)
    : QWidget(parent), m_mark(std::make_unique<Wordmark>(referenceSize, Qt::white)), m_width(width)
{
    // No layout sizes the unshown mark, and scale() divides by its width, so this comes before
    // sizeHint().
    m_mark->resize(m_mark->sizeHint());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    Theme::repaintOnChange(this);
}

AppLogo::~AppLogo() = default;

AppLogo* AppLogo::fitting(const QSizeF& box, QWidget* parent)
{
    auto* logo = new AppLogo(box.width(), parent);
    const double height = logo->m_mark->height() * logo->scale();
    if (height > box.height()) {
        // Narrows the width by the excess in height: in a box of 200 by 50, a logo 80 high becomes
        // 200 * 50 / 80 = 125 wide and 50 high.
        logo->m_width = box.width() * box.height() / height;
        logo->setFixedSize(logo->sizeHint());
    }
    return logo;
}

double AppLogo::scale() const
{
    return m_width / qMax(1, m_mark->width());
}

QSize AppLogo::sizeHint() const
{
    return QSize(qCeil(m_width), qCeil(m_mark->height() * scale()));
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale(), scale());
    // Without DrawWindowBackground, the mark's own background stays out of the picture.
    m_mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}
