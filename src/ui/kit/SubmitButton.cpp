#include "SubmitButton.h"

#include "kit/PrimaryButtonStyle.h"
#include "kit/ProgressSpinner.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

SubmitButton::SubmitButton(const QString& title, const QString& loadingTitle, QWidget* parent)
    : QPushButton(title, parent), m_title(title), m_loadingTitle(loadingTitle), m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("submit"));
    PrimaryButtonStyle::apply(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIconSize(QSize(qRound(ProgressSpinner::smallSize * 0.8), qRound(ProgressSpinner::smallSize * 0.8)));
    // The label row sits 4 points lower and higher than the primary look alone would put it.
    setMinimumHeight(QPushButton::sizeHint().height() + 8);
    m_spin->setInterval(ProgressSpinner::interval);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % ProgressSpinner::steps;
        setIcon(ProgressSpinner::pixmap(iconSize().width(), Qt::white, m_step));
    });
    refresh();
}

void SubmitButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    refresh();
}

void SubmitButton::setSubmitEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    refresh();
}

void SubmitButton::refresh()
{
    setEnabled(m_enabled && !m_loading);
    if (m_loading) {
        setText(m_loadingTitle);
        setIcon(ProgressSpinner::pixmap(iconSize().width(), Qt::white, m_step));
        m_spin->start();
    } else {
        m_spin->stop();
        setText(m_title);
        setIcon(QIcon());
    }
    update();
}

void SubmitButton::paintEvent(QPaintEvent* event)
{
    if (m_enabled) {
        QPushButton::paintEvent(event);
        return;
    }
    // Drawn through an image so that the whole button, fill and label, takes the opacity. A graphics effect would
    // do the same but is drawn out of place inside the card's own fade.
    QPixmap image(size() * devicePixelRatio());
    image.setDevicePixelRatio(devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(font());
        QStyleOptionButton option;
        initStyleOption(&option);
        // The full look, dimmed here as a whole: not the style's own look of a disabled button on top of it.
        option.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
    QPainter painter(this);
    painter.setOpacity(dimmedOpacity);
    painter.drawPixmap(0, 0, image);
}

void SubmitButton::makeDefaultOf(QWidget* card)
{
    card->installEventFilter(this);
}

bool SubmitButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (isEnabled())
                click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}
