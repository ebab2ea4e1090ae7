/*
 * Keeps a list of entries in step with two stacked widgets, one for the pages and one for their
 * rows of actions, and fills the bar from the last two entries. Pages come in through push,
 * directly or by way of open, and leave through popTo, which the back moves, clear and the removal
 * of a record share. Both refresh the bar before they emit currentChanged, so a listener that
 * reads the title gets the new one.
 */
#include "PageStack.h"

#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"

#include "model/ModelContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int backTextWidth = 220;

} // namespace

PageStack::PageStack(ModelContext* context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageStack"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pageBar"));
    // The back control, the title and, at the right, the page's actions; the actions go under them when the bar
    // is too narrow for all three, and wrap in turn rather than be cut.
    auto* row = new FlowLayout(bar, 10, 8);
    row->setContentsMargins(16, 10, 16, 10);
    m_back = new QPushButton(bar);
    m_back->setObjectName(QStringLiteral("pageBack"));
    GhostButtonStyle::apply(m_back, QStringLiteral("chevron.left"));
    connect(m_back, &QPushButton::clicked, this, &PageStack::back);
    row->addWidget(m_back);
    m_title = KitLabel::make(QString(), Fonts::font(13, QFont::Bold), Qt::white, bar);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    // Keeps the first line of the bar as tall as the back button even on the first page, where
    // that button is hidden.
    m_title->setMinimumHeight(m_back->sizeHint().height());
    row->addWidget(m_title);
    m_toolbars = new QStackedWidget(bar);
    row->addWidget(m_toolbars, Qt::AlignRight);
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width here, so the bar can grow taller when its row wraps.
    wrapping.setHeightForWidth(true);
    bar->setSizePolicy(wrapping);
    m_toolbars->setSizePolicy(wrapping);
    layout->addWidget(bar);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    if (context) {
        connect(context, &ModelContext::recordRemoved, this, [this](Record* removed) {
            for (int i = 0; i < m_entries.size(); ++i) {
                // Only the address is compared. The search runs from the bottom, so the lowest
                // page of the record goes with all above it: with a client, a vehicle and a job,
                // removing the vehicle gives popTo(1) and leaves the client.
                if (m_entries.at(i).record.lock().get() == removed) {
                    popTo(i);
                    return;
                }
            }
        });
        connect(context, &ModelContext::recordChanged, this, &PageStack::followTitles);
    }
    refreshBar();
}

QWidget* PageStack::pageParent() const
{
    return m_pages;
}

void PageStack::push(const Page& page)
{
    auto* toolbar = new QWidget(m_toolbars);
    auto* row = new FlowLayout(toolbar, 8, 8);
    QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    toolbar->setSizePolicy(wrapping);
    // The page's actions come right after the back control in Tab order, before the page they act on: put in the bar
    // only now, they would otherwise come after everything the page holds.
    QWidget* previous = m_back;
    // Each action that takes the focus is chained after the one before it, starting from the back
    // button; one that takes none stays out of the chain.
    for (QWidget* action : page.actions) {
        row->addWidget(action);
        if (action->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(previous, action);
            previous = action;
        }
    }
    m_toolbars->addWidget(toolbar);
    m_toolbars->setCurrentWidget(toolbar);
    m_pages->addWidget(page.widget);
    m_pages->setCurrentWidget(page.widget);
    // A followTitle wins over the fixed title from the start. The entry holds the record weakly,
    // so the stack does not keep it alive.
    m_entries.append(
        {page.widget, toolbar, page.followTitle ? page.followTitle() : page.title, page.record, page.followTitle});
    refreshBar();
    emit currentChanged();
}

void PageStack::open(const Page& page)
{
    if (page.record) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).record.lock() == page.record) {
                // Keeps the page found, at index i, hence i + 1 entries. When it is already on top
                // nothing changes and no signal goes out.
                popTo(i + 1);
                // The caller has built a page that is not needed and was never shown, so it goes
                // at once. The actions are deleted on their own and must not be children of the
                // widget.
                delete page.widget;
                qDeleteAll(page.actions);
                return;
            }
        }
    }
    // Leaving pages emits currentChanged on an empty stack, then push emits it again: a listener
    // must cope with a null current page.
    popTo(0);
    push(page);
}

void PageStack::back()
{
    if (m_entries.size() > 1)
        popTo(int(m_entries.size()) - 1);
}

void PageStack::backToFirst()
{
    if (m_entries.size() > 1)
        popTo(1);
}

void PageStack::clear()
{
    popTo(0);
}

// On a page with a followTitle, the title given here lasts only until followTitles reads that
// page's title again.
void PageStack::setTitle(QWidget* page, const QString& title)
{
    for (Entry& entry : m_entries) {
        if (entry.widget == page)
            entry.title = title;
    }
    refreshBar();
}

void PageStack::setRecord(QWidget* page, const std::shared_ptr<Record>& record)
{
    for (Entry& entry : m_entries) {
        if (entry.widget != page)
            continue;
        entry.record = record;
        // Called at once, so whatever followTitle reads must already lead to the new record.
        if (entry.followTitle)
            entry.title = entry.followTitle();
    }
    refreshBar();
}

void PageStack::followTitles()
{
    bool renamed = false;
    for (Entry& entry : m_entries) {
        const auto record = entry.record.lock();
        // The title of a deleted record is not read again: the page keeps its last one until
        // recordRemoved takes it off the stack.
        if (!entry.followTitle || (record && record->isDeleted()))
            continue;
        QString title = entry.followTitle();
        if (title != entry.title) {
            entry.title = std::move(title);
            renamed = true;
        }
    }
    if (renamed)
        refreshBar();
}

QWidget* PageStack::currentPage() const
{
    // Null also when the top page's widget was destroyed elsewhere, since the entry only watches
    // it.
    return m_entries.isEmpty() ? nullptr : m_entries.last().widget.data();
}

std::shared_ptr<Record> PageStack::currentRecord() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().record.lock();
}

QString PageStack::title() const
{
    return m_title->text();
}

// The pages leave later in the turn: the one that asked may still be running its own click.
void PageStack::popTo(int kept)
{
    // The argument is the number of entries to keep, not how many to drop; with nothing to drop,
    // no signal is emitted.
    if (kept >= m_entries.size())
        return;
    while (m_entries.size() > kept) {
        const Entry entry = m_entries.takeLast();
        for (QWidget* widget : {entry.widget.data(), entry.toolbar.data()}) {
            if (!widget)
                continue;
            widget->hide();
            // Takes the widget out of its stacked widget now, while its deletion waits for the
            // event loop.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
    }
    if (!m_entries.isEmpty()) {
        // A stacked widget that loses its current page picks another by itself, so the top entry
        // is set again in both.
        m_pages->setCurrentWidget(m_entries.last().widget);
        m_toolbars->setCurrentWidget(m_entries.last().toolbar);
    }
    refreshBar();
    emit currentChanged();
}

void PageStack::refreshBar()
{
    m_title->setText(m_entries.isEmpty() ? QString() : m_entries.last().title);
    m_back->setVisible(m_entries.size() > 1);
    if (m_entries.size() > 1) {
        // A long name below is elided: the bar keeps room for the page's title and actions.
        const QString below = m_entries.at(m_entries.size() - 2).title;
        // Only the visible text is cut, at backTextWidth pixels; the tooltip and the accessible
        // name keep the whole title.
        m_back->setText(m_back->fontMetrics().elidedText(below, Qt::ElideRight, backTextWidth));
        m_back->setToolTip(below);
        m_back->setAccessibleName(below);
    }
}
