#include "LeadingColumn.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace LeadingColumn {

namespace {

// Keeps the scroll area at least as wide as the narrowest its page can be laid out, so that a splitter or a
// narrower window stops there instead of giving the page a horizontal scroll bar and cutting its right side.
class WidthFloor final : public QObject {
public:
    explicit WidthFloor(QScrollArea* scroll) : QObject(scroll), m_scroll(scroll)
    {
        setObjectName(QStringLiteral("leadingColumnFloor"));
    }

    void follow(QWidget* page)
    {
        m_page = page;
        page->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::LayoutRequest)
            update();
        return false;
    }

private:
    void update()
    {
        if (!m_page)
            return;
        const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
        const int floor = m_page->minimumSizeHint().width() + scrollBar + 2 * m_scroll->frameWidth();
        if (m_scroll->minimumWidth() != floor)
            m_scroll->setMinimumWidth(floor);
    }

    QScrollArea* m_scroll;
    QPointer<QWidget> m_page;
};

const QString holderName = QStringLiteral("leadingColumnHolder");

// The widget the scroll area scrolls: the content against its leading edge, a stretch after it.
QWidget* makeHolder(QWidget* parent, QWidget* content)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(holderName);
    auto* leading = new QHBoxLayout(holder);
    leading->setContentsMargins(0, 0, 0, 0);
    if (!content)
        content = new QWidget(holder);
    leading->addWidget(content, 1);
    leading->addStretch(0);
    return holder;
}

} // namespace

QWidget* makeContent(QScrollArea* scroll)
{
    QWidget* holder = makeHolder(scroll->viewport(), nullptr);
    return holder->layout()->itemAt(0)->widget();
}

void install(QScrollArea* scroll, QWidget* content, int maxWidth)
{
    const int scrolled = scroll->verticalScrollBar()->value();
    content->setMaximumWidth(maxWidth);
    QWidget* holder = content->parentWidget();
    const bool prepared = holder && holder->objectName() == holderName && holder->parentWidget() == scroll->viewport()
        && holder != scroll->widget();
    if (!prepared)
        holder = makeHolder(nullptr, content);
    delete scroll->takeWidget();
    scroll->setWidget(holder);
    scroll->verticalScrollBar()->setValue(scrolled);
    auto* floor = scroll->findChild<WidthFloor*>(QStringLiteral("leadingColumnFloor"), Qt::FindDirectChildrenOnly);
    if (!floor)
        floor = new WidthFloor(scroll);
    floor->follow(holder);
}

} // namespace LeadingColumn
