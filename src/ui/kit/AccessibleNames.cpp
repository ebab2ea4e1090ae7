#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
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
        return;
    }
    for (QWidget* inside : field->findChildren<QWidget*>()) {
        if (isControl(inside) && !qobject_cast<QAbstractButton*>(inside) && inside->accessibleName().isEmpty())
            inside->setAccessibleName(name);
    }
}

} // namespace AccessibleNames
