#include "LinkSheetFrame.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LinkSheetFrame::LinkSheetFrame(
    const QString& section, const QString& systemImage, const QString& title, const QString& message, QWidget* parent)
    : Sheet(QSize(width, 200), Header{section, systemImage, [title] { return title; }, message}, parent)
{
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("linkContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(14);
    replaceBody(m_content);
}

QWidget* LinkSheetFrame::notice(const QString& text, const QString& systemImage, std::function<QColor()> colour)
{
    auto* notice = new QWidget;
    notice->setObjectName(QStringLiteral("notice"));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = Fonts::font(12, Fonts::semibold);
    auto* symbol = new SymbolView(systemImage, colour, 12, notice);
    symbol->setObjectName(QStringLiteral("noticeSymbol"));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* label = KitLabel::make(text, font, colour(), notice);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    QObject::connect(
        &Theme::source(), &ThemeSource::accentChanged, label, [label, colour] { KitLabel::setColor(label, colour()); });
    return notice;
}

void LinkSheetFrame::clearContent()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void LinkSheetFrame::addContent(QWidget* view, Qt::Alignment alignment)
{
    m_column->addWidget(view, 0, alignment);
}

void LinkSheetFrame::fitHeight()
{
    layout()->activate();
    const int height
        = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    setFixedSize(width, height);
}

void LinkSheetFrame::showEvent(QShowEvent* event)
{
    fitHeight();
    Sheet::showEvent(event);
}
