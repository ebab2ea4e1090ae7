#include "EmptyStateView.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int messageWidth = 320;

// The message: centred lines at most 320 wide. A short message keeps its own width, a long one wraps at 320. Its
// height is the one of its lines at the width it gets: a column gives the height for its own, wider, width, and
// that is the width the lines are counted at here too, bounded as the label is.
class Message final : public QLabel {
public:
    explicit Message(QWidget* parent) : QLabel(parent) { }

    int heightForWidth(int width) const override { return QLabel::heightForWidth(qMin(width, lineWidth())); }

    QSize sizeHint() const override
    {
        const int width = lineWidth();
        return QSize(width, heightForWidth(width));
    }

    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int lineWidth() const
    {
        const QMargins margins = contentsMargins();
        const int natural
            = fontMetrics().horizontalAdvance(text()) + 1 + margins.left() + margins.right() + 2 * margin();
        return qMin(qMin(messageWidth, maximumWidth()), natural);
    }
};

} // namespace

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

    auto* messageLabel = new Message(this);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setText(message);
    KitLabel::setColor(messageLabel, Theme::textSecondary());
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setMaximumWidth(messageWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    messageLabel->setSizePolicy(policy);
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
