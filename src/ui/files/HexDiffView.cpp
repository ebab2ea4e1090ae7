#include "HexDiffView.h"

#include "files/RegionRow.h"
#include "kit/ElidedText.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SearchField.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"

#include "library/HexDiffText.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The kept zones from the first one listed on.
class RegionModel final : public QAbstractListModel {
public:
    RegionModel(QList<FileStore::DiffRegion> regions, QObject* parent)
        : QAbstractListModel(parent), m_regions(std::move(regions))
    {
    }

    void setFirst(qsizetype first)
    {
        if (first == m_first)
            return;
        beginResetModel();
        m_first = first;
        endResetModel();
    }
    qsizetype first() const { return m_first; }
    const FileStore::DiffRegion& region(int row) const { return m_regions[m_first + row]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_regions.size() - m_first);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::AccessibleTextRole)
            return {};
        const FileStore::DiffRegion& zone = region(index.row());
        return HexDiffText::offsetText(zone.offset) + u' ' + HexDiffText::lengthText(zone);
    }

private:
    QList<FileStore::DiffRegion> m_regions; // shares the result's list
    qsizetype m_first = 0;
};

// Paints each zone with RegionRow and a separator line under it.
class RegionDelegate final : public QStyledItemDelegate {
public:
    RegionDelegate(const RegionModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        RegionRow(m_model->region(index.row())).paint(*painter, option.rect);
        painter->save();
        painter->setPen(QPen(Theme::border(), 1));
        const int y = option.rect.bottom();
        painter->drawLine(option.rect.left() + RegionRow::sideMargin, y, option.rect.right(), y);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(option.rect.width(), RegionRow(m_model->region(index.row())).height());
    }

private:
    const RegionModel* m_model;
};

QWidget* legendItem(const QString& systemImage, const QString& name, const QColor& color, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* symbol = new QLabel(item);
    symbol->setPixmap(Icons::pixmap(systemImage, color, 11, item->devicePixelRatioF()));
    row->addWidget(symbol);
    auto* text = new ElidedText(
        name, Fonts::font(11, Fonts::semibold), [color] { return color; }, item);
    text->setObjectName(QStringLiteral("legendName"));
    row->addWidget(text, 1);
    return item;
}

} // namespace

HexDiffView::HexDiffView(
    FileStore::DiffResult result, const QString& originalName, const QString& modifiedName, QWidget* parent)
    : QDialog(parent), m_result(std::move(result))
{
    setObjectName(QStringLiteral("hexDiffView"));
    setWindowTitle(QStringLiteral("Comparaison hexadécimale"));
    setFixedSize(980, 680);
    setWindowModality(Qt::WindowModal);
    Theme::repaintOnChange(this);
    const QLocale locale = QLocale::system();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setAlignment(Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        new SectionTitle(QStringLiteral("Comparaison hexadécimale"), QStringLiteral("square.split.2x1"), this));
    titles->addWidget(
        KitLabel::make(QStringLiteral("ZONES MODIFIÉES"), Fonts::font(20, QFont::Black, true), Qt::white, this));
    m_summary = KitLabel::make(HexDiffText::summary(m_result, locale), Fonts::font(12), Theme::textSecondary(), this);
    m_summary->setObjectName(QStringLiteral("diffSummary"));
    titles->addWidget(m_summary);
    header->addLayout(titles);
    header->addStretch(1);
    m_search = new SearchField(QStringLiteral("Aller à l'adresse (hex)"), this);
    m_search->setObjectName(QStringLiteral("jumpTo"));
    m_search->setFixedWidth(220);
    // Inter's contextual alternates draw the x of "0x100000" as a multiplication sign; the monospaced design has none.
    m_search->lineEdit()->setFont(Fonts::monospaced(13));
    header->addWidget(m_search, 0, Qt::AlignTop);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("closeDiff"));
    PrimaryButtonStyle::apply(close);
    close->setAutoDefault(false);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* legend = new QHBoxLayout;
    legend->setContentsMargins(20, 0, 20, 10);
    legend->setSpacing(16);
    legend->addWidget(legendItem(QStringLiteral("doc.fill"), originalName, Theme::textSecondary(), this), 1);
    legend->addWidget(legendItem(QStringLiteral("bolt.fill"), modifiedName, Theme::accent(), this), 1);
    legend->addStretch(1);
    m_limit = KitLabel::make(
        HexDiffText::limitNote(m_result, locale), Fonts::font(11, Fonts::semibold), Theme::textMuted(), this);
    m_limit->setObjectName(QStringLiteral("limitNote"));
    m_limit->setVisible(!m_limit->text().isEmpty());
    legend->addWidget(m_limit);
    layout->addLayout(legend);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::border().name(QColor::HexArgb)));
    layout->addWidget(divider);

    auto* model = new RegionModel(m_result.regions, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("regionList"));
    m_list->setModel(model);
    m_list->setItemDelegate(new RegionDelegate(model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Thousands of rows of their own heights: the first ones show while the rest are laid out.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    layout->addWidget(m_list, 1);

    connect(m_search, &SearchField::textChanged, this, &HexDiffView::applyFilter);
    m_search->lineEdit()->setFocus();
}

QString HexDiffView::jumpTo() const
{
    return m_search->text();
}

void HexDiffView::setJumpTo(const QString& text)
{
    m_search->setText(text);
    applyFilter();
}

QList<FileStore::DiffRegion> HexDiffView::regions() const
{
    return HexDiffText::listed(m_result.regions, jumpTo());
}

QString HexDiffView::summaryText() const
{
    return m_summary->text();
}

QString HexDiffView::limitText() const
{
    return m_limit->text();
}

void HexDiffView::applyFilter()
{
    static_cast<RegionModel*>(m_list->model())->setFirst(HexDiffText::firstListed(m_result.regions, jumpTo()));
}

void HexDiffView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
