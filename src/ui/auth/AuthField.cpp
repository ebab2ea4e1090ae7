/*
 * Stacks a label, a framed input and a message line. Both setters store their value and call
 * refresh(), which picks the message's text and colour and repaints the frame. The frame reads the
 * stored error itself when it paints.
 */
#include "AuthField.h"

#include "auth/AuthColors.h"
#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The rounded dark frame around the input; its border tells whether the field has an error.
class FieldFrame : public QWidget {
public:
    FieldFrame(const std::optional<QString>& error, QWidget* parent) : QWidget(parent), m_error(error) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border
            = m_error ? Theme::withOpacity(AuthColors::red(), 0.70) : Theme::withOpacity(QColor(Qt::white), 0.12);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Theme::withOpacity(QColor(Qt::black), 0.35));
        // Half a pixel in on each side, so that the 1 pixel border is not cut at the widget's
        // edge: a frame 200 wide is outlined from 0.5 to 199.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }

private:
    // Bound to the field's own m_error, not a copy: a new error shows at the next paint, so a
    // change must be followed by update().
    const std::optional<QString>& m_error;
};

} // namespace

AuthField::AuthField(const QString& label, QLineEdit* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QFont labelFont = Fonts::font(10, Fonts::heavy);
    labelFont.setCapitalization(QFont::AllUppercase);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    m_label = KitLabel::make(label, labelFont, Theme::textSecondary(), this);
    layout->addWidget(m_label);

    m_frame = new FieldFrame(m_error, this);
    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(12, 10, 12, 10);
    frameLayout->addWidget(m_content);
    AccessibleNames::give(m_content, label);
    layout->addWidget(m_frame);

    m_message = KitLabel::make(QString(), Fonts::font(11), Theme::textMuted(), this);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    refresh();
}

QString AuthField::label() const
{
    return m_label->text();
}

void AuthField::setHint(const std::optional<QString>& hint)
{
    m_hint = hint;
    refresh();
}

void AuthField::setError(const std::optional<QString>& error)
{
    m_error = error;
    refresh();
}

QString AuthField::shownMessage() const
{
    // Asks isHidden(), since isVisible() is also false while a parent is not shown.
    return m_message->isHidden() ? QString() : m_message->text();
}

void AuthField::refresh()
{
    // The error goes before the hint, which stays stored and comes back once the error is cleared.
    if (m_error) {
        m_message->setText(*m_error);
        KitLabel::setColor(m_message, AuthColors::fieldError());
    } else if (m_hint) {
        m_message->setText(*m_hint);
        KitLabel::setColor(m_message, Theme::textMuted());
    }
    // With neither set, the label keeps its old text but is hidden, hence the check in
    // shownMessage().
    m_message->setHidden(!m_error && !m_hint);
    m_frame->update();
}
