/*
 * Builds a fixed-width link sheet whose height follows its content, and turns showing and closing
 * into the presented() and dismissed() hooks. A subclass swaps its views with clearContent() and
 * addContent(), then calls fitHeight(). The closing count returned by presentation() lets a load
 * compare the value it started with to the one it finds on its reply.
 */
#include "LinkSheetFrame.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/ScreenFit.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

LinkSheetFrame::LinkSheetFrame(
    const QString& section, const QString& systemImage, const QString& title, const QString& message, QWidget* parent)
    : Sheet(QSize(frameWidth, 200), Header{section, systemImage, [title] { return title; }, message}, parent)
{
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this] {
        // The count moves before dismissed() runs, so a load still waiting is already out of date;
        // clearing m_presented lets the next showing call presented() again.
        ++m_presentation;
        m_presented = false;
        dismissed();
    });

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
    KitLabel::followAccent(label, colour);
    return notice;
}

void LinkSheetFrame::clearContent()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // The layout item does not own its widget, so both are deleted here, the view at once
        // rather than when the event loop comes round.
        delete item->widget();
        delete item;
    }
}

void LinkSheetFrame::addContent(QWidget* view, Qt::Alignment alignment)
{
    m_column->addWidget(view, 0, alignment);
    // Shown now rather than when the event loop comes round, so that the height counts it.
    view->show();
}

void LinkSheetFrame::fitHeight()
{
    // The sheet's own layout would keep its fixed size: the height is summed from what it shows at the width.
    int height = 0;
    for (int index = 0; index < layout()->count(); ++index) {
        QWidget* part = layout()->itemAt(index)->widget();
        if (!part || part->isHidden())
            continue;
        // A wrapping part must be asked at the real width: its size hint may assume another one
        // and so another number of lines.
        height += part->hasHeightForWidth() ? part->heightForWidth(frameWidth) : part->sizeHint().height();
    }
    ScreenFit::fixSize(this, QSize(frameWidth, height));
}

void LinkSheetFrame::showEvent(QShowEvent* event)
{
    fitHeight();
    Sheet::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window, and are no new
    // presentation.
    if (event->spontaneous() || m_presented)
        return;
    m_presented = true;
    presented();
}
