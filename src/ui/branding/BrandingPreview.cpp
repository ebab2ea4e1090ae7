/*
 * Builds a small sample of the application's screens in the current branding: logo, sidebar item,
 * client card and button. The fills and the sidebar symbol receive functions rather than fixed
 * colours, and those functions read the shared Branding each time they are called. A change of
 * accent or background therefore needs only repaintAll(), while a change of logo replaces a widget
 * in refreshLogo(). The sample takes neither mouse nor keyboard.
 */
#include "BrandingPreview.h"

#include "kit/AppLogo.h"
#include "kit/FileBadge.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RoundedFill.h"
#include "kit/SectionTitle.h"
#include "kit/StatusBadge.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "account/Branding.h"
#include "platform/HexColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Without an accent of its own, the branding falls back on the product's accent.
QColor brandAccent()
{
    return HexColor::color(Branding::shared().accentHex().value_or(HexColor::productAccentText));
}

MoodPalette brandTones()
{
    return backgroundMoodPalette(Branding::shared().background());
}

// The workshop's logo fitted into the frame with its proportions kept, at the left.
class FittedLogo : public QWidget {
public:
    FittedLogo(QImage logo, QSize frame, QWidget* parent = nullptr) : QWidget(parent), m_logo(std::move(logo))
    {
        // The size is taken without the image's pixel ratio, then scaled up or down to the largest
        // that fits. A logo of 400 by 100 in a frame of 200 by 60 becomes 200 by 50.
        QSizeF fitted = m_logo.deviceIndependentSize();
        fitted.scale(QSizeF(frame), Qt::KeepAspectRatio);
        // A very flat logo could round to a height of 0: 1000 by 1 scaled to a width of 200 is 0.2
        // high. The minimum of 1 keeps the widget from being empty.
        setFixedSize(fitted.toSize().expandedTo(QSize(1, 1)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_logo);
    }

private:
    QImage m_logo;
};

} // namespace

BrandingPreview::BrandingPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandingPreview"));
    // This covers the children as well, so a click on the sample button does not press it. The
    // focus policy below holds for this widget alone, which is why the button sets its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        KitLabel::make(QStringLiteral("APERÇU"), Fonts::font(10, Fonts::heavy), Theme::textMuted(), this));

    // The fill is a function so that the card can take the tones of a new background without being
    // rebuilt. The border is a fixed colour.
    m_card = new RoundedFill(
        14, [] { return brandTones().screen; }, QColor::fromRgbF(1, 1, 1, 0.1f), this);
    m_card->setObjectName(QStringLiteral("previewCard"));
    m_card->setFixedWidth(cardWidth);
    auto* inside = new QVBoxLayout(m_card);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(14);

    auto* logoRow = new QWidget(m_card);
    // The row never grows beyond the frame that both kinds of logo are fitted to.
    logoRow->setMaximumSize(logoFrame);
    m_logoSlot = new QHBoxLayout(logoRow);
    m_logoSlot->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(logoRow, 0, Qt::AlignLeft);

    auto* sidebarItem = new RoundedFill(
        6, [] { return Theme::withOpacity(brandAccent(), 0.18); }, QColor(), m_card);
    sidebarItem->setObjectName(QStringLiteral("previewSidebarItem"));
    auto* itemRow = new QHBoxLayout(sidebarItem);
    itemRow->setContentsMargins(8, 8, 8, 8);
    itemRow->setSpacing(8);
    // brandAccent is passed as a function, not called here, so the symbol can ask for the accent
    // again.
    itemRow->addWidget(new SymbolView(QStringLiteral("person.2.fill"), brandAccent, 14, sidebarItem));
    itemRow->addWidget(
        KitLabel::make(QStringLiteral("Clients"), Fonts::font(12, Fonts::semibold), Qt::white, sidebarItem));
    itemRow->addStretch(1);
    inside->addWidget(sidebarItem);

    m_clientCard = new RoundedFill(
        10, [] { return brandTones().card; }, QColor(), m_card);
    m_clientCard->setObjectName(QStringLiteral("previewClientCard"));
    auto* clientColumn = new QVBoxLayout(m_clientCard);
    clientColumn->setContentsMargins(12, 12, 12, 12);
    clientColumn->setSpacing(6);
    clientColumn->addWidget(new SectionTitle(QStringLiteral("Fiche client"), QString(), m_clientCard));
    clientColumn->addWidget(KitLabel::make(sampleClient, Fonts::font(18, QFont::Black, true), Qt::white, m_clientCard));
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new StatusBadge(JobStatus::inProgress, m_clientCard));
    badges->addWidget(new FileBadge(FileKind::modified, true, m_clientCard));
    badges->addStretch(1);
    clientColumn->addLayout(badges);
    inside->addWidget(m_clientCard);

    auto* button = new QPushButton(QStringLiteral("Nouvelle reprogrammation"), m_card);
    button->setObjectName(QStringLiteral("previewButton"));
    PrimaryButtonStyle::apply(button);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    inside->addWidget(button, 0, Qt::AlignLeft);

    column->addWidget(m_card);
    // Takes the spare height, so the card stays at the top at its own height.
    column->addStretch(1);

    const Branding& branding = Branding::shared();
    // With this widget as the receiver, the connections end when it is destroyed, although the
    // shared branding lives on.
    connect(&branding, &Branding::logoChanged, this, &BrandingPreview::refreshLogo);
    connect(&branding, &Branding::accentHexChanged, this, &BrandingPreview::repaintAll);
    connect(&branding, &Branding::backgroundChanged, this, &BrandingPreview::repaintAll);
    // The logo slot is still empty here; this first call fills it.
    refreshLogo();
}

void BrandingPreview::refreshLogo()
{
    // Deleted at once rather than later: the old logo leaves the slot's layout before the new one
    // is added, so the two are never side by side. Deleting a null pointer on a first call does
    // nothing.
    delete m_logo;
    const QImage& image = Branding::shared().logo();
    // The slot is a layout, so the logo's parent has to be the row widget that carries it.
    QWidget* slot = m_logoSlot->parentWidget();
    if (image.isNull())
        m_logo = AppLogo::fitting(QSizeF(logoFrame), slot);
    else
        m_logo = new FittedLogo(image, logoFrame, slot);
    // The object name tells which of the two logos is shown.
    m_logo->setObjectName(image.isNull() ? QStringLiteral("productLogo") : QStringLiteral("customLogo"));
    m_logoSlot->addWidget(m_logo, 0, Qt::AlignLeft | Qt::AlignVCenter);
    repaintAll();
}

void BrandingPreview::repaintAll()
{
    // findChildren() goes down through all levels, so the badges and the symbol inside the nested
    // cards are repainted along with the direct children.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
    update();
}
