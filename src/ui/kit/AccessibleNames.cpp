/*
 * Turns a visible caption into the accessible name of a control, or of the unnamed controls inside
 * a container. The caption is cleaned first, then set on the control; a combo box also gets a
 * hidden buddy label carrying the same words, kept beside it for as long as the box exists.
 */
#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace {

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// This desktop's bridge reads a combo box by its current choice, and what it is for from the label whose buddy it is: a
// hidden caption beside the box, following it to each new parent, says it.
class HiddenCaption final : public QLabel {
public:
    HiddenCaption(const QString& name, QComboBox* box) : QLabel(name, box->parentWidget()), m_box(box)
    {
        setObjectName(QStringLiteral("hiddenCaption"));
        setBuddy(box);
        hide();
        box->installEventFilter(this);
        // The caption belongs to the box's parent, not to the box, so it would stay behind when
        // the box alone is destroyed.
        connect(box, &QObject::destroyed, this, &QObject::deleteLater);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event comes once the box has its new parent, so parentWidget() already gives the
        // place to follow to.
        if (watched == m_box && event->type() == QEvent::ParentChange) {
            setParent(m_box->parentWidget());
            hide();
        }
        return false;
    }

private:
    QComboBox* m_box;
};

// Keeps one caption per box: naming a box again rewrites its label. Several boxes can share a
// parent, so the buddy decides which caption is whose.
void captionBox(QComboBox* box, const QString& name)
{
    if (QWidget* parent = box->parentWidget()) {
        for (QLabel* label :
            parent->findChildren<QLabel*>(QStringLiteral("hiddenCaption"), Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == box) {
                label->setText(name);
                return;
            }
        }
    }
    new HiddenCaption(name, box);
}

// Removes each "&" that no other "&" follows, so "&&" keeps one. The second trim takes the space a
// colon leaves: "&Mileage : " becomes "Mileage :", then "Mileage".
QString spoken(const QString& caption)
{
    QString text = caption;
    static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
    text.remove(mnemonic);
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

namespace AccessibleNames {

void give(QWidget* field, const QString& caption)
{
    const QString name = spoken(caption);
    if (!field || name.isEmpty())
        return;
    if (isControl(field)) {
        field->setAccessibleName(name);
        if (auto* box = qobject_cast<QComboBox*>(field))
            captionBox(box, name);
        return;
    }
    for (QWidget* inside : field->findChildren<QWidget*>()) {
        // Each widget passed on is itself a control, so the nested call names it and goes no
        // deeper.
        if (isControl(inside) && !qobject_cast<QAbstractButton*>(inside) && inside->accessibleName().isEmpty())
            give(inside, name);
    }
}

} // namespace AccessibleNames
