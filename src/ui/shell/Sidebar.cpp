/*
 * Builds a side column of a header, a search button, the list of sections and a footer handed in
 * by the caller. It reports choices and does not act on them: picking a row emits sectionPicked
 * and the button emits searchRequested, while setSection() moves the highlight without emitting
 * either. Rows follow the order of allCases<AppSection>(), on which setSection() and
 * setClientsBadge() both rely. The header follows the shared Branding object through
 * refreshMark().
 */
#include "Sidebar.h"

#include "kit/AppLogo.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "account/Branding.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The workshop's logo, fitted into at most 170 × 64 points with its proportions kept, at the left.
class LogoMark : public QWidget {
public:
    explicit LogoMark(QImage logo, QWidget* parent = nullptr) : QWidget(parent), m_logo(std::move(logo))
    {
        // A logo of 340 × 100 becomes 170 × 50, and a small one of 80 × 32 grows to 160 × 64. One
        // of 2000 × 5 would get a height of 0, so the next line falls back to 1 × 1.
        const QSize fitted = m_logo.size().scaled(QSize(170, 64), Qt::KeepAspectRatio);
        setFixedSize(fitted.isEmpty() ? QSize(1, 1) : fitted);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_logo);
    }

private:
    QImage m_logo;
};

} // namespace

Sidebar::Sidebar(QWidget* footer, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(minimumWidth);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(18, 12, 18, 12);
    headerLayout->setSpacing(6);
    // This slot stays in the header while refreshMark() replaces the mark inside it, so the mark
    // keeps its place above the caption.
    m_markSlot = new QWidget(header);
    auto* markLayout = new QHBoxLayout(m_markSlot);
    markLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(m_markSlot);
    QFont captionFont = Fonts::font(9, Fonts::heavy);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_caption = KitLabel::make(QString(), captionFont, Theme::textMuted(), header);
    m_caption->setObjectName(QStringLiteral("sidebarCaption"));
    headerLayout->addWidget(m_caption);
    layout->addWidget(header);

    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 0, 10, 6);
    // Only the wording of the shortcut, in the platform's own style; the key is not bound here.
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText);
    m_search = new QPushButton(searchRow);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setCursor(Qt::PointingHandCursor);
    m_search->setAccessibleName(QStringLiteral("Rechercher… ") + shortcut);
    m_search->setToolTip(QStringLiteral("Clients, plaques, VIN, factures, dépenses (%1)").arg(shortcut));
    m_search->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255, 255, 255, 13); border: 1px solid "
                                           "rgba(255, 255, 255, 18); border-radius: 8px; padding: 7px 10px; }"));
    auto* inside = new QHBoxLayout(m_search);
    inside->setContentsMargins(10, 7, 10, 7);
    inside->setSpacing(6);
    auto* glass = new QLabel(m_search);
    glass->setPixmap(Icons::pixmap(u"magnifyingglass", Theme::textMuted(), 12, devicePixelRatioF()));
    inside->addWidget(glass);
    inside->addWidget(KitLabel::make(QStringLiteral("Rechercher…"), Fonts::font(12), Theme::textMuted(), m_search));
    inside->addStretch(1);
    inside->addWidget(KitLabel::make(shortcut, Fonts::font(10, QFont::Bold), Theme::textMuted(), m_search));
    // A button measures itself by its own text and icon, which this one lacks, and not by the
    // layout inside it. Without this floor the labels could be squeezed.
    m_search->setMinimumHeight(30);
    // A press on a word or on the symbol must land on the button. The loop comes after the last
    // label is made, since it reaches only those that exist.
    for (QLabel* label : m_search->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_search, &QPushButton::clicked, this, &Sidebar::searchRequested);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("sections"));
    m_list->setAccessibleName(QStringLiteral("Sections"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { padding: "
                                         "3px 6px; }"));
    for (const AppSection section : allCases<AppSection>()) {
        // On the highlighted row the symbol takes the accent's ink, as the title does.
        QIcon icon = Icons::icon(sectionSystemImage(section), Theme::accent(), 16);
        icon.addPixmap(
            Icons::pixmap(sectionSystemImage(section), Theme::onAccent(), 16, devicePixelRatioF()), QIcon::Selected);
        auto* item = new QListWidgetItem(icon, sectionTitle(section), m_list);
        // Picking and section() read the section back from this text and not from the title, which
        // setClientsBadge() changes.
        item->setData(Qt::UserRole, rawText(section));
    }
    const auto pick = [this](QListWidgetItem* item) {
        if (const auto section = fromRawText<AppSection>(item->data(Qt::UserRole).toString()))
            emit sectionPicked(*section);
    };
    connect(m_list, &QListWidget::itemClicked, this, pick);
    // Return on the row the arrows reached.
    connect(m_list, &QListWidget::itemActivated, this, pick);
    layout->addWidget(m_list, 1);

    // The footer must not be null. The sidebar owns it from here on.
    footer->setParent(this);
    layout->addWidget(footer);

    Branding& branding = Branding::shared();
    // Queued: the branding also changes while the window is being taken down.
    connect(&branding, &Branding::logoChanged, this, &Sidebar::refreshMark, Qt::QueuedConnection);
    connect(&branding, &Branding::companyNameChanged, this, &Sidebar::refreshMark, Qt::QueuedConnection);
    // The signals tell only of later changes, so the first mark is made by a direct call.
    refreshMark();
}

std::optional<AppSection> Sidebar::section() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // Qt keeps the current row and the highlight apart. A current row without a highlight counts
    // as no section.
    if (!item || !item->isSelected())
        return std::nullopt;
    return fromRawText<AppSection>(item->data(Qt::UserRole).toString());
}

void Sidebar::setSection(std::optional<AppSection> section)
{
    if (!section) {
        // Both states are reset, so that no current row is left behind without its highlight.
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
        return;
    }
    const auto cases = allCases<AppSection>();
    const auto at = std::find(cases.begin(), cases.end(), *section);
    // The distance from the first case is the row, because the constructor added the rows in this
    // same order.
    m_list->setCurrentRow(int(at - cases.begin()));
}

void Sidebar::setClientsBadge(int count)
{
    // The enumerator's number serves as the row, so the values of AppSection must count from 0 in
    // the order of allCases().
    QListWidgetItem* clients = m_list->item(int(AppSection::clients));
    const QString title = sectionTitle(AppSection::clients);
    // The text is made afresh from the title each time, so counts do not pile up. A count of 3
    // follows the title after four spaces; 0 leaves the title bare.
    clients->setText(count > 0 ? QStringLiteral("%1    %2").arg(title).arg(count) : title);
}

QString Sidebar::caption() const
{
    return m_caption->text();
}

void Sidebar::refreshMark()
{
    // Deleted at once and not later, so the slot does not hold two marks; a deleted widget leaves
    // its layout by itself. On the first call the pointer must be null.
    delete m_mark;
    const Branding& branding = Branding::shared();
    if (!branding.logo().isNull()) {
        m_mark = new LogoMark(branding.logo(), m_markSlot);
        // The picture has no text to read out, so the company's name stands for it, or "Logo" when
        // there is none.
        m_mark->setAccessibleName(branding.companyName().value_or(QStringLiteral("Logo")));
        m_caption->setText(QStringLiteral("PROPULSÉ PAR MERVALON"));
    } else {
        m_mark = new AppLogo(170, m_markSlot);
        m_mark->setAccessibleName(QStringLiteral("MERVALON"));
        m_caption->setText(QStringLiteral("PORTAIL ATELIER"));
    }
    m_mark->setObjectName(QStringLiteral("mark"));
    m_markSlot->layout()->addWidget(m_mark);
    // Without this a mark of fixed size would be centred in the slot instead of lining up with the
    // caption.
    m_markSlot->layout()->setAlignment(m_mark, Qt::AlignLeft);
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::card());
    // Drawn after the ground, on the last column of points, so that the line parts the sidebar
    // from what lies to its right.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Theme::border());
}
