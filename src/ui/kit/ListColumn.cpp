#include "ListColumn.h"

#include "AccessibleNames.h"
#include "EditingFocus.h"
#include "Fonts.h"
#include "KitLabel.h"
#include "Theme.h"
#include "ThemeSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The narrowest a column goes, on a small screen, to leave its detail the room that detail needs.
constexpr int narrowest = 220;

// A column that asks for its width and keeps it while the detail beside it has its room, then gives up what the
// detail needs down to the narrowest.
class Column final : public QWidget {
public:
    Column(int width, QWidget* parent) : QWidget(parent), m_width(width)
    {
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        return {std::min(m_width, std::max(narrowest, QWidget::minimumSizeHint().width())),
            QWidget::minimumSizeHint().height()};
    }

private:
    int m_width;
};

} // namespace

ListColumn ListColumn::make(
    QWidget* screen, const QString& title, int width, const QString& columnName, const QString& countName)
{
    screen->setAutoFillBackground(true);

    ListColumn parts;
    parts.name = title;
    parts.row = new QHBoxLayout(screen);
    parts.row->setContentsMargins(0, 0, 0, 0);
    parts.row->setSpacing(0);

    parts.column = new Column(width, screen);
    parts.column->setObjectName(columnName);
    parts.column->setAutoFillBackground(true);
    // The tones are the mood's, also when the branding changes it while the screen is shown.
    const auto tone = [screen, column = parts.column] {
        QPalette page = screen->palette();
        page.setColor(QPalette::Window, Theme::background());
        screen->setPalette(page);
        QPalette tinted = column->palette();
        tinted.setColor(QPalette::Window, Theme::withOpacity(Theme::card(), 0.35));
        column->setPalette(tinted);
    };
    tone();
    QObject::connect(&Theme::source(), &ThemeSource::moodChanged, parts.column, tone);
    parts.stack = new QVBoxLayout(parts.column);
    parts.stack->setContentsMargins(16, 16, 16, 16);
    parts.stack->setSpacing(12);

    parts.title = new QHBoxLayout;
    parts.title->addWidget(
        KitLabel::make(title, Fonts::font(22, QFont::Black, true), Qt::white, parts.column), 0, Qt::AlignBaseline);
    if (!countName.isEmpty()) {
        parts.count = KitLabel::make(QString(), Fonts::font(12, QFont::Bold), Theme::accent(), parts.column);
        parts.count->setObjectName(countName);
        parts.title->addWidget(parts.count, 0, Qt::AlignBaseline);
    }
    parts.title->addStretch();
    parts.stack->addLayout(parts.title);
    return parts;
}

QVBoxLayout* ListColumn::addDetail(QWidget* screen) const
{
    row->addWidget(column);
    auto* divider = new QWidget(screen);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::border());
    divider->setPalette(line);
    row->addWidget(divider);
    auto* detail = new QVBoxLayout;
    detail->setContentsMargins(0, 0, 0, 0);
    row->addLayout(detail, 1);
    return detail;
}

QLabel* ListColumn::addList(QWidget* list, const QString& emptyName, int emptyMargin) const
{
    auto* holder = new QWidget(column);
    auto* layers = new QStackedLayout(holder);
    layers->setStackingMode(QStackedLayout::StackAll);
    QLabel* empty = KitLabel::make(QString(), Fonts::font(13), Theme::textMuted(), holder);
    empty->setObjectName(emptyName);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setMargin(emptyMargin);
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    layers->addWidget(empty);
    layers->addWidget(list);
    AccessibleNames::give(list, name);
    empty->raise();
    stack->addWidget(holder, 1);
    return empty;
}

void ListColumn::showList(
    QLabel* count, qsizetype all, QWidget* list, QLabel* empty, const QString& emptyText, bool listed)
{
    count->setText(QString::number(all));
    empty->setText(emptyText);
    empty->setVisible(!listed);
    list->setVisible(listed);
}

void ListColumn::replaceDetail(QVBoxLayout* detail, QWidget*& shown, QWidget* next)
{
    if (shown) {
        EditingFocus::endWithin(*shown);
        detail->removeWidget(shown);
        shown->hide();
        // Deleted once the new detail has been painted, where its area would be asked to be painted again: it leaves
        // its parent's area first.
        shown->move(-shown->width() - 1, 0);
        shown->deleteLater();
    }
    detail->addWidget(next);
    shown = next;
}
