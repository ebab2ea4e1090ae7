#include "DateFieldWidth.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLocale>

namespace DateFieldWidth {

void fitWidestDate(QDateTimeEdit* field)
{
    const QFontMetrics metrics(field->font());
    const QLocale locale = field->locale();
    const QString format = field->displayFormat();
    const auto advance
        = [&](const QDateTime& moment) { return metrics.horizontalAdvance(locale.toString(moment, format) + u' '); };
    // What Qt measured for its hint.
    const int measured = qMax(advance(field->minimumDateTime()), advance(field->maximumDateTime()));
    int widest = measured;
    for (int month = 1; month <= 12; ++month)
        for (const int day : {28, 30})
            if (const QDate date(2026, month, day); date.isValid())
                widest = qMax(widest, advance(QDateTime(date, QTime(23, 58))));
    // The line's frame and the cursor's room come on top of the text.
    field->setMinimumWidth(field->sizeHint().width() + widest - measured + 4);
}

} // namespace DateFieldWidth
