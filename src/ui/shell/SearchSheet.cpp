#include "SearchSheet.h"

#include "environment/Navigator.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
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

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One hit: its symbol, title and subtitle, and the kind in capitals at the right.
QWidget* makeRow(const GlobalSearch::Hit& hit)
{
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setFixedWidth(18);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(hit.icon, Theme::accent(), 14, row->devicePixelRatioF()));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = KitLabel::make(hit.title, Fonts::font(13, Fonts::semibold), Qt::white, row);
    auto* subtitle = KitLabel::make(hit.subtitle, Fonts::font(11), Theme::textMuted(), row);
    for (QLabel* label : {title, subtitle})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(KitLabel::make(hit.kind.toUpper(), Fonts::font(9, Fonts::heavy), Theme::textMuted(), row));
    return row;
}

} // namespace

SearchSheet::SearchSheet(ModelContext* context, Navigator* navigator, QWidget* parent)
    : QDialog(parent), m_context(context), m_navigator(navigator)
{
    setObjectName(QStringLiteral("searchSheet"));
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
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setContentsMargins(10, 0, 10, 12);
    m_rows->setStyleSheet(QStringLiteral("QListWidget { background: transparent; } QListWidget::item { border-radius: "
                                         "7px; } QListWidget::item:selected { background: rgba(%1, %2, %3, 46); }")
                              .arg(Theme::accent().red())
                              .arg(Theme::accent().green())
                              .arg(Theme::accent().blue()));
    connect(m_rows, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant index = item->data(Qt::UserRole);
        if (index.isValid())
            openHit(index.toInt());
    });
    layout->addWidget(m_rows, 1);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_selected = 0;
        refresh();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_selected >= 0 && m_selected < m_hits.size())
            openHit(m_selected);
    });
    if (m_context)
        connect(m_context, &ModelContext::contentChanged, this, &SearchSheet::refresh);
    refresh();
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

void SearchSheet::refresh()
{
    m_hits = m_context ? GlobalSearch::find(m_field->text(), GlobalSearch::Records::of(*m_context))
                       : QList<GlobalSearch::Hit>();
    m_hint = GlobalSearch::hint(m_field->text(), m_hits.size());
    m_rows->clear();
    if (!m_hint.isEmpty()) {
        auto* item = new QListWidgetItem(m_rows);
        item->setFlags(Qt::NoItemFlags);
        // The row's widget shows the words; the item carries them for assistive technology.
        item->setData(Qt::AccessibleTextRole, m_hint);
        auto* hint = KitLabel::make(m_hint, Fonts::font(12), Theme::textMuted(), nullptr);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setContentsMargins(10, 10, 10, 10);
        hint->setWordWrap(true);
        item->setSizeHint(hint->sizeHint());
        m_rows->setItemWidget(item, hint);
    }
    for (int index = 0; index < m_hits.size(); ++index) {
        auto* item = new QListWidgetItem(m_rows);
        item->setData(Qt::UserRole, index);
        const GlobalSearch::Hit& hit = m_hits.at(index);
        item->setData(
            Qt::AccessibleTextRole, Text::joinPresent({hit.title, hit.subtitle, hit.kind}, QStringLiteral(", ")));
        QWidget* row = makeRow(m_hits.at(index));
        item->setSizeHint(row->sizeHint());
        m_rows->setItemWidget(item, row);
    }
    select(m_selected);
}

void SearchSheet::select(int row)
{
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
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            if (!m_hits.isEmpty())
                select(GlobalSearch::moveSelection(m_selected, key == Qt::Key_Down ? 1 : -1, m_hits.size()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SearchSheet::openHit(int index)
{
    const GlobalSearch::Hit hit = m_hits.at(index);
    QPointer<Navigator> navigator = m_navigator;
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
