/*
 * Pins the French texts that IntakeCard builds from a ClientRequest: client and vehicle lines,
 * appointment texts, receipt line and titles. A slot with a _data twin runs once for each row of
 * that twin, and the names and types in QFETCH must match the columns added there. Rows for
 * readable dates take their expected text from LocaleFormat or Format, so fullDate and
 * receiptLineText compare with literal text to pin the date styles themselves. No state passes
 * from one test to the next, since each builds its own request.
 */
#include "account/IntakeCard.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

#include <QTest>
#include <QTimeZone>

using Line = IntakeCard::Line;
using Look = IntakeCard::Line::Look;
using Fields = QMap<QString, QString>;

namespace {

// "look|text" for each line, so that a table row reads as the card does.
QStringList shown(const QList<Line>& lines)
{
    QStringList out;
    for (const Line& line : lines) {
        // A look other than the first three reads as "vin", so a new enumerator needs its own
        // branch here or its rows would show the wrong look.
        const char* look = line.look == Look::plain ? "plain"
            : line.look == Look::secondary          ? "secondary"
            : line.look == Look::vehicle            ? "vehicle"
                                                    : "vin";
        // The bar is written even when the text is empty, so an empty vehicle line reads
        // "vehicle|" and differs from a line that is absent.
        out.append(QLatin1StringView(look) + u'|' + line.text);
    }
    return out;
}

} // namespace

class tst_IntakeCard : public QObject {
    Q_OBJECT

private slots:
    // Row texts hold the exact separators: " · " between some parts and plain spaces between
    // others, so a change of spacing fails here.
    void lines_data()
    {
        QTest::addColumn<Fields>("client");
        QTest::addColumn<Fields>("vehicle");
        QTest::addColumn<QStringList>("clientLines");
        QTest::addColumn<QStringList>("vehicleLines");

        QTest::newRow("nothing") << Fields{} << Fields{} << QStringList{} << QStringList{};
        QTest::newRow("company with VAT")
            << Fields{{"company", "Garage Nord"}, {"vatNumber", "BE0123456749"}} << Fields{}
            << QStringList{"plain|Garage Nord · TVA BE0123456749"} << QStringList{};
        // Without a company the VAT number is not shown at all, and the phone becomes the first
        // line.
        QTest::newRow("VAT without company") << Fields{{"vatNumber", "BE0123456749"}, {"phone", "0470 12 34 56"}}
                                             << Fields{} << QStringList{"plain|0470 12 34 56"} << QStringList{};
        // Street and city are joined by a space, the country by " · ", and the address follows the
        // contact line in the secondary look.
        QTest::newRow("contact and address")
            << Fields{{"email", "ann@example.be"}, {"street", "Rue Haute 5"}, {"city", "Liège"},
                   {"country", "Belgique"}}
            << Fields{} << QStringList{"plain|ann@example.be", "secondary|Rue Haute 5 Liège · Belgique"}
            << QStringList{};
        // A lone country brings no leading separator.
        QTest::newRow("country alone") << Fields{{"country", "Belgique"}} << Fields{}
                                       << QStringList{"secondary|Belgique"} << QStringList{};
        QTest::newRow("full address") << Fields{{"street", "Rue Haute 5"}, {"postalCode", "4000"}, {"city", "Liège"}}
                                      << Fields{} << QStringList{"secondary|Rue Haute 5 4000 Liège"} << QStringList{};
        // Two blanks count as a value: the text is not trimmed, and the line stays.
        QTest::newRow("values kept as received")
            << Fields{{"phone", "  "}} << Fields{} << QStringList{"plain|  "} << QStringList{};
        // A VIN by itself gives no vehicle lines, whereas in the "everything" row it adds a third.
        QTest::newRow("vin only") << Fields{} << Fields{{"vin", "WVWZZZ1KZAW000001"}} << QStringList{} << QStringList{};
        // The two lines come as a pair: the vehicle line is present though empty, and the plate
        // stands in the second.
        QTest::newRow("plate only") << Fields{} << Fields{{"plate", "1-ABC-234"}} << QStringList{}
                                    << QStringList{"vehicle|", "secondary|1-ABC-234"};
        // The absent model leaves both of its spaces between brand and engine, and the detail line
        // is kept though empty.
        QTest::newRow("brand and engine, no model")
            << Fields{} << Fields{{"brand", "Audi"}, {"engine", "2.0 TDI"}} << QStringList{}
            << QStringList{"vehicle|Audi  2.0 TDI", "secondary|"};
        // The digits are not grouped, only " km" is added. Absent plate and fuel leave no stray
        // separators between year and gearbox.
        QTest::newRow("mileage as received")
            << Fields{} << Fields{{"model", "Golf"}, {"year", "2019"}, {"mileage", "123456"}, {"gearbox", "DSG"}}
            << QStringList{} << QStringList{"vehicle|Golf", "secondary|2019 · DSG · 123456 km"};
        // The first name appears in none of the client lines, and the space inside "80 000"
        // survives.
        QTest::newRow("everything") << Fields{{"firstName", "Ann"}, {"company", "Garage Nord"}, {"phone", "0470"},
            {"email", "a@b.be"}}
                                    << Fields{{"brand", "VW"}, {"model", "Golf"}, {"engine", "GTI"}, {"year", "2020"},
                                           {"plate", "1-ABC-234"}, {"fuel", "Essence"}, {"gearbox", "Manuelle"},
                                           {"mileage", "80 000"}, {"vin", "WVW1"}}
                                    << QStringList{"plain|Garage Nord", "plain|0470 · a@b.be"}
                                    << QStringList{"vehicle|VW Golf GTI",
                                           "secondary|2020 · 1-ABC-234 · Essence · Manuelle · 80 000 km",
                                           "vin|VIN WVW1"};
    }

    void lines()
    {
        QFETCH(Fields, client);
        QFETCH(Fields, vehicle);
        QFETCH(QStringList, clientLines);
        QFETCH(QStringList, vehicleLines);
        // Both maps go into one request, so a row about the client also proves that it yields no
        // vehicle lines, and the other way round.
        ClientRequest request;
        request.client = client;
        request.vehicle = vehicle;
        QCOMPARE(shown(IntakeCard::clientLines(request)), clientLines);
        QCOMPARE(shown(IntakeCard::vehicleLines(request)), vehicleLines);
    }

    void appointment_data()
    {
        QTest::addColumn<Fields>("appointment");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("service");

        // The row's date text carries no zone and must be read as Brussels time: 14:30 on 20 March
        // is 13:30 UTC, as summer time has not begun.
        const QString full = LocaleFormat::fullDateShortTime(
            QDateTime(QDate(2026, 3, 20), QTime(14, 30), QTimeZone(QByteArrayLiteral("Europe/Brussels")))
                .toMSecsSinceEpoch());
        QTest::newRow("readable") << Fields{{"date", "2026-03-20 14:30"}, {"service", "Stage 1"}}
                                  << QStringLiteral("RDV demandé sur le site : ") + full
                                  << QStringLiteral("Stage 1 — accepter crée aussi l’intervention « Planifiée » à "
                                                    "cette date.");
        // A date that cannot be read is repeated word for word, and a missing service leaves the
        // sentence starting at its space and dash.
        QTest::newRow("unreadable") << Fields{{"date", "demain matin"}}
                                    << QStringLiteral("RDV demandé sur le site : demain matin")
                                    << QStringLiteral(" — accepter crée aussi l’intervention « Planifiée » à cette "
                                                      "date.");
        QTest::newRow("empty") << Fields{} << QStringLiteral("RDV demandé sur le site : ")
                               << QStringLiteral(" — accepter crée aussi l’intervention « Planifiée » à cette date.");
    }

    void appointment()
    {
        QFETCH(Fields, appointment);
        QFETCH(QString, label);
        QFETCH(QString, service);
        ClientRequest request;
        request.appointment = appointment;
        QCOMPARE(IntakeCard::appointmentLabel(request), label);
        QCOMPARE(IntakeCard::appointmentService(request), service);
    }

    // The full date style names the weekday and the month.
    void fullDate()
    {
        const QString text = LocaleFormat::fullDateShortTime(
            QDateTime(QDate(2026, 3, 20), QTime(14, 30), QTimeZone(QByteArrayLiteral("Europe/Brussels")))
                .toMSecsSinceEpoch());
        // Only the start and the end are checked, so what joins date and time may vary.
        QVERIFY2(text.startsWith(QStringLiteral("vendredi 20 mars 2026")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("14:30")), qPrintable(text));
    }

    // The accepted shape is date, T, time with seconds, then Z or a signed offset with a colon.
    // Rows with an invalid moment depart from that shape or hold a value out of range.
    void receivedAt_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDateTime>("moment"); // invalid: no receipt line

        // The day is fixed at 14 March 2026, so a row on another day cannot use this helper.
        const auto utc
            = [](int hour, int minute) { return QDateTime(QDate(2026, 3, 14), QTime(hour, minute), QTimeZone::utc()); };
        QTest::newRow("Z") << QStringLiteral("2026-03-14T09:30:00Z") << utc(9, 30);
        // The offset is subtracted: 09:30 at +02:00 is 07:30 UTC, and 09:30 at -05:30 in the next
        // row is 15:00 UTC.
        QTest::newRow("positive offset") << QStringLiteral("2026-03-14T09:30:00+02:00") << utc(7, 30);
        QTest::newRow("negative offset") << QStringLiteral("2026-03-14T09:30:00-05:30") << utc(15, 0);
        QTest::newRow("no zone") << QStringLiteral("2026-03-14T09:30:00") << QDateTime();
        QTest::newRow("fraction") << QStringLiteral("2026-03-14T09:30:00.123Z") << QDateTime();
        QTest::newRow("no seconds") << QStringLiteral("2026-03-14T09:30Z") << QDateTime();
        QTest::newRow("date only") << QStringLiteral("2026-03-14") << QDateTime();
        QTest::newRow("space for T") << QStringLiteral("2026-03-14 09:30:00Z") << QDateTime();
        QTest::newRow("offset without colon") << QStringLiteral("2026-03-14T09:30:00+0200") << QDateTime();
        // Well formed, but February 2026 has 28 days, so the shape alone is not enough.
        QTest::newRow("no such day") << QStringLiteral("2026-02-30T09:30:00Z") << QDateTime();
        QTest::newRow("hour 24") << QStringLiteral("2026-03-14T24:00:00Z") << QDateTime();
        QTest::newRow("offset minutes 60") << QStringLiteral("2026-03-14T09:30:00+01:60") << QDateTime();
        // The blank after Z must cause a refusal: the whole text has to match, not just its
        // beginning.
        QTest::newRow("trailing text") << QStringLiteral("2026-03-14T09:30:00Z ") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }

    void receivedAt()
    {
        QFETCH(QString, createdAt);
        QFETCH(QDateTime, moment);
        ClientRequest request;
        request.createdAt = createdAt;
        const std::optional<QDateTime> read = IntakeCard::receivedAt(createdAt);
        // QCOMPARE leaves the function on a mismatch, so read holds a value wherever it is
        // dereferenced below.
        QCOMPARE(read.has_value(), moment.isValid());
        if (!moment.isValid()) {
            // A time that is refused gives an empty receipt line, without the "Reçue le" prefix.
            QCOMPARE(IntakeCard::receiptLine(request), QString());
            return;
        }
        // Milliseconds since the epoch compare the instant alone, whatever zone or offset the
        // parsed value carries.
        QCOMPARE(read->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
        QCOMPARE(IntakeCard::receiptLine(request), QStringLiteral("Reçue le ") + Format::date(moment, true));
    }

    // Brussels wall-clock time in the receipt line.
    void receiptLineText()
    {
        ClientRequest request;
        // Brussels is two hours ahead of UTC in July, so 08:05Z must read 10:05.
        request.createdAt = QStringLiteral("2026-07-01T08:05:00Z");
        QCOMPARE(IntakeCard::receiptLine(request), QStringLiteral("Reçue le 1 juil. 2026, 10:05"));
    }

    void titles()
    {
        // With no name fields set, the title falls back to "Client sans nom".
        ClientRequest nameless;
        QCOMPARE(IntakeCard::refusalTitle(nameless), QStringLiteral("Refuser la fiche de Client sans nom ?"));
        ClientRequest named;
        named.client = {{QStringLiteral("firstName"), QStringLiteral("Ann")},
            {QStringLiteral("lastName"), QStringLiteral("Aerts")}};
        QCOMPARE(IntakeCard::refusalTitle(named), QStringLiteral("Refuser la fiche de Ann Aerts ?"));
        // Zero is still written out in the brackets.
        QCOMPARE(IntakeCard::listTitle(0), QStringLiteral("Fiches à valider (0)"));
        QCOMPARE(IntakeCard::listTitle(3), QStringLiteral("Fiches à valider (3)"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include is required because the
// Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(tst_IntakeCard)
#include "tst_IntakeCard.moc"
