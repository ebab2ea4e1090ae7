#include "DateField.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLocale>

namespace DateField {

namespace {

// Qt sizes a date field after the texts of its first and last possible dates, so a field showing "30 mars 2026" in a
// locale whose December is shorter than March would cut its last digit.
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

} // namespace

void setUp(QDateTimeEdit* field, const QString& pattern)
{
    const QLocale belgian(QStringLiteral("fr_BE"));
    field->setLocale(belgian);
    field->setDisplayFormat(pattern.isEmpty() ? belgian.dateFormat(QLocale::ShortFormat) : pattern);
    field->setCalendarPopup(true);
    // The popup is a window of its own, which takes the default locale rather than the field's.
    QCalendarWidget* calendar = field->calendarWidget();
    calendar->setLocale(belgian);
    calendar->setFirstDayOfWeek(Qt::Monday);
    fitWidestDate(field);
}

} // namespace DateField
