/*
 * Puts a line edit between a symbol and a clear button, and paints the rounded box around them
 * itself. The line edit holds the text, so typing, setText and the clear button all change it
 * there. Its textChanged signal then shows or hides the button before the caller hears of the
 * change.
 */
#include "SearchField.h"

#include "kit/Icons.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

SearchField::SearchField(const QString& prompt, QWidget* parent)
    : QWidget(parent), m_line(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), &Theme::textMuted, 14, this));

    m_line->setObjectName(QStringLiteral("searchText"));
    m_line->setFrame(false);
    m_line->setPlaceholderText(prompt);
    m_line->setAccessibleName(prompt);
    // On macOS the inner line would otherwise get its own focus ring inside the painted box.
    m_line->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_line->palette();
    // An opaque base would cover the card colour that paintEvent lays under the line.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_line->setPalette(palette);
    layout->addWidget(m_line, 1);

    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    m_clear->setIcon(Icons::icon(QStringLiteral("xmark.circle.fill"), Theme::textMuted(), 14));
    m_clear->setIconSize(QSize(14, 14));
    // A click leaves the keyboard where it was, so typing goes on after clearing.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAccessibleName(QStringLiteral("Effacer la recherche"));
    // The line starts empty and textChanged comes only with a change, so the first state is set
    // here.
    m_clear->setVisible(false);
    layout->addWidget(m_clear);

    connect(m_clear, &QToolButton::clicked, m_line, &QLineEdit::clear);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    Theme::repaintOnChange(this);
}

QString SearchField::text() const
{
    return m_line->text();
}

void SearchField::setText(const QString& text)
{
    m_line->setText(text);
}

void SearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
