#include "EmptyStateView.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(
    const QString& title, const QString& message, const QString& systemImage, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();
    layout->addWidget(new SymbolView(
                          systemImage, [] { return Theme::withOpacity(Theme::accent(), 0.8); }, 40, this),
        0, Qt::AlignHCenter);

    auto* titleLabel = KitLabel::make(title, Fonts::font(Fonts::title3Size, QFont::Bold), Qt::white, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);

    auto* messageLabel = KitLabel::make(message, font(), Theme::textSecondary(), this);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setWordWrap(true);
    // Centred lines at most 320 wide: a short message keeps its own width, a long one wraps at 320.
    const int natural = messageLabel->fontMetrics().horizontalAdvance(message) + 1;
    messageLabel->setMinimumWidth(qMin(320, natural));
    messageLabel->setMaximumWidth(320);
    layout->addWidget(messageLabel, 0, Qt::AlignHCenter);
    layout->addStretch();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Theme::repaintOnChange(this);
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
