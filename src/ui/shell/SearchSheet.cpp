/*
 * Turns typed text into a list of hits, and a chosen hit into a navigation. Each edit goes to the
 * search session, whose hitsChanged signal runs showHits(); that copies the hits, refills or
 * rebuilds the rows and puts the highlight back. The hits, the hint and the selected index
 * describe the list together: a hint takes row 0 and moves the hits down by one, so a hit's index
 * and its row then differ. The keyboard stays in the field, whose arrow keys are caught to move
 * the selection, and openHit() closes the dialog before it navigates.
 */
#include "SearchSheet.h"

#include "environment/Navigator.h"
#include "kit/FocusAnnouncement.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KeyboardFocus.h"
#include "kit/KitLabel.h"
#include "kit/ScreenFit.h"
#include "kit/Theme.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// What each hit's item carries besides its title. The hint's item has no indexRole, and that
// absence is how painting, sizing and clicks tell it from a hit.
enum HitRole { indexRole = Qt::UserRole, subtitleRole, kindRole, iconRole };

// Paints one hit: its symbol, title and subtitle, and the kind in capitals at the right. Painted rather than made of
// labels: forty rows of widgets made again at each key would cost more than the search itself.
class HitDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The background as the style sheet draws it: the highlight of the selected row.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption() has put the title in the option. It is cleared so that the style draws
        // the row's ground alone and the title is not drawn twice.
        background.text.clear();
        background.icon = QIcon();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
        if (!index.data(indexRole).isValid())
            return;

        painter->save();
        const QRect content = option.rect.adjusted(10, 7, -10, -7);
        Icons::paint(*painter, QRectF(content.left(), content.center().y() + 1 - 7, 18, 14),
            index.data(iconRole).toString(), Theme::accent(), 14);

        const QString kind = index.data(kindRole).toString();
        const QFont kindFont = Fonts::font(9, Fonts::heavy);
        const int kindWidth = QFontMetrics(kindFont).horizontalAdvance(kind);
        painter->setFont(kindFont);
        painter->setPen(Theme::textMuted());
        // QRect::right() is the last point inside, hence the + 1: with content from 10 to 609 and
        // a kind 40 wide, the kind starts at 570 and ends at 609.
        painter->drawText(QRect(content.right() + 1 - kindWidth, content.top(), kindWidth, content.height()),
            Qt::AlignVCenter | Qt::AlignLeft, kind);

        // The symbol takes 18 and a gap 12; another gap of 12 stays before the kind. With content
        // from 10 to 609 and a kind 40 wide, the texts start at 40 and get 610 - 40 - 12 - 40 =
        // 518. A row too narrow for its kind gives 0 rather than a negative width.
        const int left = content.left() + 18 + 12;
        const int width = std::max(0, content.right() + 1 - kindWidth - 12 - left);
        const QFont titleFont = Fonts::font(13, Fonts::semibold);
        const QFont subtitleFont = Fonts::font(11);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int textsHeight = titleHeight + 1 + QFontMetrics(subtitleFont).height();
        const int top = content.top() + (content.height() - textsHeight) / 2;
        // A long title is cut off here instead of running under the kind. The restore() at the end
        // lifts the clip for the next row.
        painter->setClipRect(QRect(left, content.top(), width, content.height()));
        painter->setFont(titleFont);
        painter->setPen(Qt::white);
        painter->drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            index.data(Qt::DisplayRole).toString());
        painter->setFont(subtitleFont);
        painter->setPen(Theme::textMuted());
        painter->drawText(QRect(left, top + titleHeight + 1, width, textsHeight - titleHeight - 1),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(subtitleRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(indexRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const int texts
            = QFontMetrics(Fonts::font(13, Fonts::semibold)).height() + 1 + QFontMetrics(Fonts::font(11)).height();
        // The 14 is the 7 above and 7 below that paint() takes off, and the fonts must stay the
        // same as there. Texts 30 high make a row of 44. The width is a token 1, so a long title
        // does not widen the list.
        return {1, std::max(texts, 18) + 14};
    }
};

} // namespace

SearchSheet::SearchSheet(ModelContext* context, Navigator* navigator, QWidget* parent)
    : QDialog(parent), m_navigator(navigator)
{
    setObjectName(QStringLiteral("searchSheet"));
    setWindowTitle(QStringLiteral("Rechercher"));
    ScreenFit::fixSize(this, sheetSize);
    setWindowModality(Qt::WindowModal);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    const QColor edge = Theme::withOpacity(Theme::accent(), 0.6);
    bar->setStyleSheet(QStringLiteral("#searchBar { background: rgba(0, 0, 0, 77); border: 1px solid rgba(%1, %2, %3, "
                                      "%4); border-radius: 9px; }")
                           .arg(edge.red())
                           .arg(edge.green())
                           .arg(edge.blue())
                           .arg(edge.alpha()));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 12, 12, 12);
    barLayout->setSpacing(8);
    auto* glass = new QLabel(bar);
    glass->setPixmap(Icons::pixmap(u"magnifyingglass", Theme::textMuted(), 15, devicePixelRatioF()));
    barLayout->addWidget(glass);
    m_field = new QLineEdit(bar);
    m_field->setObjectName(QStringLiteral("query"));
    m_field->setFrame(false);
    m_field->setFont(Fonts::font(15));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->setPlaceholderText(QStringLiteral("Nom, plaque, VIN, n° de facture, fournisseur…"));
    m_field->setAccessibleName(QStringLiteral("Rechercher"));
    m_field->installEventFilter(this);
    barLayout->addWidget(m_field, 1);
    auto* barMargin = new QVBoxLayout;
    barMargin->setContentsMargins(16, 16, 16, 16);
    barMargin->addWidget(bar);
    layout->addLayout(barMargin);

    m_rows = new QListWidget(this);
    m_rows->setObjectName(QStringLiteral("hits"));
    m_rows->setAccessibleName(QStringLiteral("Résultats"));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setSpacing(1);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A click on a row leaves the cursor in the field, so typing can go on.
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setContentsMargins(10, 0, 10, 12);
    m_rows->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { border-radius: "
                                         "7px; } QListWidget::item:selected { background: rgba(%1, %2, %3, 46); }")
                              .arg(Theme::accent().red())
                              .arg(Theme::accent().green())
                              .arg(Theme::accent().blue()));
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    m_rows->setItemDelegate(new HitDelegate(m_rows));
    connect(m_rows, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant index = item->data(indexRole);
        if (index.isValid())
            openHit(index.toInt());
    });
    layout->addWidget(m_rows, 1);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A new query starts again at the first hit, while hits that grow for the same query keep
        // the chosen position.
        m_selected = 0;
        if (m_search)
            m_search->setQuery(text);
        else
            showHits();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // The index is 0 even when there are no hits, so this test is what makes Return do nothing
        // on an empty list.
        if (m_selected >= 0 && m_selected < m_hits.size())
            openHit(m_selected);
    });
    // Without a context there is no session: the hits stay empty, complete() answers true, and the
    // field calls showHits() itself to keep the hint up to date.
    if (context) {
        m_search = new GlobalSearchSession(*context, this);
        connect(m_search, &GlobalSearchSession::hitsChanged, this, &SearchSheet::showHits);
    }
    showHits();
    m_field->setFocus();
}

QString SearchSheet::query() const
{
    return m_field->text();
}

QString SearchSheet::hintText() const
{
    return m_hint;
}

void SearchSheet::showHits()
{
    m_hits = m_search ? m_search->hits() : QList<GlobalSearch::Hit>();
    const QString hint = GlobalSearch::hint(m_field->text(), m_hits.size(), !m_search || m_search->complete());
    // As many rows as before are filled again in place: rows made anew cost the list a layout and a repaint of every
    // row, where a row filled with its own texts again changes nothing.
    if (hint == m_hint && m_rows->count() == int(m_hits.size()) + (hint.isEmpty() ? 0 : 1)) {
        // With a hint and 3 hits the list has 4 rows, and hits 0 to 2 fill rows 1 to 3. The hint's
        // own row is not rewritten here, which is why this way is taken only when the hint is
        // unchanged.
        for (int index = 0; index < m_hits.size(); ++index)
            fillRow(m_rows->item(index + (hint.isEmpty() ? 0 : 1)), index);
    } else {
        makeRows(hint);
    }
    // Rebuilt rows have lost their highlight. The index puts it back at the same position, which
    // may hold another record than before.
    select(m_selected);
}

void SearchSheet::makeRows(const QString& hint)
{
    // Kept in step with the rows: select() and the next showHits() read from it whether row 0 is a
    // hint.
    m_hint = hint;
    m_rows->clear();
    if (!m_hint.isEmpty()) {
        auto* item = new QListWidgetItem(m_rows);
        // Neither enabled nor selectable, so the hint cannot be chosen like a hit.
        item->setFlags(Qt::NoItemFlags);
        // The row's widget shows the words; the item carries them for assistive technology.
        item->setData(Qt::AccessibleTextRole, m_hint);
        auto* label = KitLabel::make(m_hint, Fonts::font(12), Theme::textMuted(), nullptr);
        label->setObjectName(QStringLiteral("hint"));
        label->setContentsMargins(10, 10, 10, 10);
        label->setWordWrap(true);
        // An item's widget does not size its row. The delegate falls back to the base sizeHint()
        // for this row, and that returns the size stored here.
        item->setSizeHint(label->sizeHint());
        m_rows->setItemWidget(item, label);
    }
    for (int index = 0; index < m_hits.size(); ++index) {
        auto* item = new QListWidgetItem;
        // Filled before it joins the list, which then hears of one new row instead of a change for
        // each role.
        fillRow(item, index);
        m_rows->addItem(item);
    }
}

void SearchSheet::fillRow(QListWidgetItem* item, int index)
{
    const GlobalSearch::Hit& hit = m_hits.at(index);
    item->setText(hit.title);
    // The place in m_hits, not the row. It stays right because showHits() rewrites or rebuilds the
    // rows whenever it replaces the hits.
    item->setData(indexRole, index);
    item->setData(subtitleRole, hit.subtitle);
    item->setData(kindRole, hit.kind.toUpper());
    item->setData(iconRole, hit.icon);
    item->setData(Qt::AccessibleDescriptionRole, Text::joinPresent({hit.subtitle, hit.kind}, QStringLiteral(", ")));
}

void SearchSheet::select(int row)
{
    // The argument counts hits, not rows, and is stored even when it lies outside the hits.
    // Nothing is highlighted then, and Return tests the range again for that reason.
    m_selected = row;
    m_rows->clearSelection();
    if (row < 0 || row >= m_hits.size())
        return;
    QListWidgetItem* item = m_rows->item(row + (m_hint.isEmpty() ? 0 : 1));
    item->setSelected(true);
    m_rows->scrollToItem(item);
}

bool SearchSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both arrows are consumed even when there is nothing to choose. Other keys go on to the
        // field, Return among them, which comes back as returnPressed.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            if (!m_hits.isEmpty()) {
                select(GlobalSearch::moveSelection(m_selected, key == Qt::Key_Down ? 1 : -1, m_hits.size()));
                // The keyboard stays in the field: the hit Return would open is heard as it is chosen.
                FocusAnnouncement::item(m_rows, m_rows->indexFromItem(m_rows->selectedItems().value(0)));
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchSheet::openHit(int index)
{
    // From accept() on only locals are used: its signals run the listeners, which may delete the
    // dialog or the navigator. Hence a copy of the hit and a guarded pointer instead of the
    // members.
    const GlobalSearch::Hit hit = m_hits.at(index);
    QPointer<Navigator> navigator = m_navigator;
    // The opened record takes the keyboard, not the control that opened the search, which the record's section may
    // hide or replace.
    KeyboardFocus::placedByCaller(*this);
    accept();
    if (!navigator)
        return;
    switch (hit.record->type()) {
    case RecordType::client:
        navigator->open(hit.record->as<Client>());
        break;
    case RecordType::vehicle:
        navigator->open(hit.record->as<Vehicle>());
        break;
    case RecordType::job:
        navigator->open(hit.record->as<Job>());
        break;
    case RecordType::billingDocument:
        navigator->open(hit.record->as<BillingDocument>());
        break;
    case RecordType::expense:
        navigator->open(hit.record->as<Expense>());
        break;
    // Named one by one instead of left to a default, so that the compiler can point here when a
    // record type is added. For these the panel just closes.
    case RecordType::tuneFile:
    case RecordType::pendingDeletion:
    case RecordType::billingSettings:
        break;
    }
}

void SearchSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
