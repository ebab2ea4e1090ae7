#include "SegmentedPicker.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedPicker::SegmentedPicker(const QStringList& labels, int width, QWidget* parent)
    : QWidget(parent), m_labels(labels), m_group(new QButtonGroup(this))
{
    setFixedWidth(width);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* segment = new QPushButton(labels.at(i), this);
        segment->setObjectName(QStringLiteral("segment"));
        segment->setCheckable(true);
        segment->setAutoDefault(false); // in a sheet, Return stays with the sheet's own button
        segment->setFont(Fonts::font(12, Fonts::semibold));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
    restyle();
    connect(&Theme::source(), &ThemeSource::moodChanged, this, &SegmentedPicker::restyle);
}

int SegmentedPicker::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    if (QAbstractButton* segment = m_group->button(index))
        segment->setChecked(true);
}

void SegmentedPicker::restyle()
{
    setStyleSheet(QStringLiteral("SegmentedPicker { background: %1; border-radius: 7px; }"
                                 "QPushButton#segment { color: %2; background: transparent; border: none;"
                                 " border-radius: 6px; padding: 4px 8px; }"
                                 "QPushButton#segment:checked { color: white; background: %3; }")
                      .arg(Theme::raised().name(QColor::HexArgb), Theme::textSecondary().name(QColor::HexArgb),
                          Theme::withOpacity(Qt::white, 0.16).name(QColor::HexArgb)));
    setAttribute(Qt::WA_StyledBackground, true);
}
