/*
 * Builds a window-modal dialog of fixed size whose header stays in place above a scrolling form
 * that callers fill group by group. The constructor lays out header, divider and scroll area, then
 * reads the title callback for the first time; a later change of name appears only when
 * refreshTitle runs again. Groups from addSection go above a trailing stretch that the constructor
 * puts in the form first.
 */
#include "EditorSheet.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

EditorSheet::EditorSheet(std::function<QString()> title, const QString& subtitle, QWidget* parent)
    : QDialog(parent), m_title(std::move(title))
{
    setFixedSize(sheetSize);
    setWindowModality(Qt::WindowModal);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 20, 20, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(subtitle, QString(), header));
    m_titleLabel = KitLabel::make(QString(), Fonts::font(20, QFont::Black, true), Qt::white, header);
    m_titleLabel->setObjectName(QStringLiteral("editorTitle"));
    titles->addWidget(m_titleLabel);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Terminé"), header);
    m_done->setObjectName(QStringLiteral("done"));
    PrimaryButtonStyle::apply(m_done);
    m_done->setDefault(true);
    m_done->setAutoDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    headerRow->addWidget(m_done, 0, Qt::AlignVCenter);
    layout->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget hands its ownership to the scroll area.
    auto* formPage = new QWidget;
    m_form = new QVBoxLayout(formPage);
    m_form->setContentsMargins(20, 16, 20, 20);
    m_form->setSpacing(14);
    // This stretch has to stay the last item: it keeps a short form packed at the top, and
    // addSection counts on it.
    m_form->addStretch(1);
    scroll->setWidget(formPage);
    layout->addWidget(scroll, 1);

    refreshTitle();
}

QString EditorSheet::headerTitle() const
{
    return m_titleLabel->text();
}

QFormLayout* EditorSheet::addSection(const QString& title)
{
    auto* group = new QGroupBox(title);
    auto* rows = new QFormLayout(group);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The index just before the stretch keeps groups in call order: with two groups present
    // count() is 3, so the third goes in at 2, below them.
    m_form->insertWidget(m_form->count() - 1, group);
    return rows;
}

void EditorSheet::refreshTitle()
{
    // The callback must hold something callable: an empty std::function throws here, already
    // during construction.
    const QString title = m_title().toUpper();
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

void EditorSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
