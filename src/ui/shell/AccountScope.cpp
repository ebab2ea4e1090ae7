#include "AccountScope.h"

#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QSplitter>

namespace {

// The sidebar's place in the main window's frame, in the card tone of the mood.
class SidebarPane : public QWidget {
public:
    explicit SidebarPane(QWidget* parent = nullptr) : QWidget(parent)
    {
        setMinimumWidth(220);
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::card());
        painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::border());
    }
};

} // namespace

AccountScope::AccountScope(const AppEnvironment& environment, std::optional<ProUser> user, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_user(std::move(user))
{
    setObjectName(QStringLiteral("accountScope"));
    Theme::repaintOnChange(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainFrame"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    auto* sidebar = new SidebarPane(splitter);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    auto* content = new QWidget(splitter);
    content->setObjectName(QStringLiteral("sectionContent"));
    splitter->addWidget(sidebar);
    splitter->addWidget(content);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 1000});
    layout->addWidget(splitter);
}

FileStore::LibraryID AccountScope::library() const
{
    return m_user ? FileStore::LibraryID::account(m_user->id) : FileStore::LibraryID::local();
}

void AccountScope::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !m_opened)
        open();
}

void AccountScope::open()
{
    m_opened = true;
    FileStore::activate(library());

    // The record store of the library ("Mervalon.store") opens here, once the store exists; the main window's
    // sections then take it.
}

void AccountScope::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
