/*
 * Lays out checkable buttons in an exclusive QButtonGroup, which alone holds the current choice.
 * The kind, fixed at construction, selects how the row behaves for keyboard and assistive
 * technology: choices rely on Qt's radio button handling and adjust the focus policies, while page
 * tabs get their own accessible interfaces from a factory. A click emits picked; setCurrentIndex()
 * goes through the same group but emits nothing of its own.
 */
#include "SegmentedPicker.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// A segment of a picker of pages: a page tab, selected while chosen, pressed to show its page.
class PageTabAccessible final : public QAccessibleWidget {
public:
    explicit PageTabAccessible(QAbstractButton* segment) : QAccessibleWidget(segment, QAccessible::PageTab) { }

    QString text(QAccessible::Text kind) const override
    {
        // QAccessibleWidget does not know a button's text, so it is given as the name unless an
        // explicit accessible name was set.
        if (kind == QAccessible::Name && segment()->accessibleName().isEmpty())
            return segment()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.selectable = true;
        shown.selected = segment()->isChecked();
        return shown;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        // click() takes the same path as a mouse press, so the group reports it and picked is
        // emitted.
        if (action == pressAction())
            segment()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    QAbstractButton* segment() const { return static_cast<QAbstractButton*>(widget()); }
};

const SegmentedPicker* pageTabsOf(QObject* object)
{
    const auto* picker = object ? qobject_cast<const SegmentedPicker*>(object->parent()) : nullptr;
    return picker && picker->isPageTabs() ? picker : nullptr;
}

// Qt consults an installed factory for objects of all kinds. Null leaves the object to the default
// handling, which is also what the segments of a picker of choices get.
QAccessibleInterface* pageTabs(const QString&, QObject* object)
{
    if (auto* picker = qobject_cast<SegmentedPicker*>(object); picker && picker->isPageTabs())
        return new QAccessibleWidget(picker, QAccessible::PageTabList);
    if (auto* segment = qobject_cast<QAbstractButton*>(object); segment && pageTabsOf(segment))
        return new PageTabAccessible(segment);
    return nullptr;
}

} // namespace

SegmentedPicker::SegmentedPicker(const QStringList& labels, int width, QWidget* parent, Kind kind)
    : QWidget(parent), m_labels(labels), m_group(new QButtonGroup(this)), m_kind(kind)
{
    // Before assistive technology first asks about the segments: it keeps what it was told.
    if (kind == Kind::pageTabs) {
        // The static is initialised once, so the factory is installed a single time however many
        // pickers are built.
        static const bool installed = [] {
            QAccessible::installFactory(pageTabs);
            return true;
        }();
        Q_UNUSED(installed);
    }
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
        // Qt reads an exclusive checkable button as a radio button, and moves and chooses with the arrows.
        segment->setAutoExclusive(kind == Kind::choices);
        // The label's index is the button's id: with three labels the ids are 0, 1 and 2, and
        // picked(2) means the third.
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    m_group->setExclusive(true);
    // idClicked comes from clicks alone; a segment checked by setCurrentIndex() does not trigger
    // it.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::picked);
    if (kind == Kind::choices)
        connect(m_group, &QButtonGroup::buttonToggled, this, &SegmentedPicker::keepTabOnChosen);
    if (kind == Kind::pageTabs) {
        // A tab is heard as selected, where a button is heard as checked: each change is told as the tabs show it.
        connect(m_group, &QButtonGroup::buttonToggled, this, [](QAbstractButton* segment) {
            // The event carries which states changed, not their new values; those are read back
            // through state(). A change of choice sends it for the segment left and for the one
            // taken.
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(segment, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    restyle();
    connect(&Theme::source(), &ThemeSource::moodChanged, this, &SegmentedPicker::restyle);
}

int SegmentedPicker::currentIndex() const
{
    // This is -1 until a segment has been checked, since the constructor chooses none.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index)
{
    // An index without a segment is ignored and the present choice stays. Checking one segment
    // unchecks the former through the exclusive group.
    if (QAbstractButton* segment = m_group->button(index))
        segment->setChecked(true);
}

void SegmentedPicker::keepTabOnChosen()
{
    const QAbstractButton* chosen = m_group->checkedButton();
    for (QAbstractButton* segment : m_group->buttons()) {
        // While nothing is chosen every segment accepts Tab, otherwise the keyboard could not
        // enter the row.
        const Qt::FocusPolicy policy = segment == chosen || !chosen ? Qt::StrongFocus : Qt::ClickFocus;
        segment->setFocusPolicy(policy);
    }
}

void SegmentedPicker::restyle()
{
    // The colours are written into the style sheet as text, so it must be built again whenever the
    // mood changes. HexArgb keeps their opacity.
    setStyleSheet(QStringLiteral("SegmentedPicker { background: %1; border-radius: 7px; }"
                                 "QPushButton#segment { color: %2; background: transparent; border: none;"
                                 " border-radius: 6px; padding: 4px 8px; }"
                                 "QPushButton#segment:checked { color: white; background: %3; }")
                      .arg(Theme::raised().name(QColor::HexArgb), Theme::textSecondary().name(QColor::HexArgb),
                          Theme::withOpacity(Qt::white, 0.16).name(QColor::HexArgb)));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
}
