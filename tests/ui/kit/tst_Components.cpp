/*
 * Checks the kit's small widgets one at a time: a test builds the widget, drives it through its
 * setters, simulated input or the theme, then reads back its text, colour, font, size or painted
 * pixels. The theme is the state the tests share, reached through Theme::source(). Some tests
 * change its accent or mood and leave it changed, so init() puts both back before the next one.
 * Fonts are loaded once before all of that. Tests that click, or that ask whether a child is
 * visible, show the widget and wait for its window first.
 */
#include "kit/AccessibleNames.h"
#include "kit/Avatar.h"
#include "kit/EmptyStateView.h"
#include "kit/EuroField.h"
#include "kit/FileBadge.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/InfoRow.h"
#include "kit/KitLabel.h"
#include "kit/ListColumn.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RoundedFill.h"
#include "kit/SearchField.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "kit/StatusBadge.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QAccessible>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestComponents : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the tests, and a failure here keeps them from running at all.
    // The tests on font sizes and text widths measure with what is loaded here.
    void initTestCase() { QVERIFY(Fonts::load()); }

    // QtTest calls this before each test function and again before each data row. Without the
    // reset, the blue accent set by fileBadgeLooks() would still stand in statusBadgeLooks(),
    // whose first colour check expects 238, 90, 14, the accent when none is set.
    void init()
    {
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
    }

    void infoRowShowsADashOnlyForAnEmptyValue()
    {
        InfoRow empty(QStringLiteral("Téléphone"), QString());
        // The label is found by its object name, so that name is part of what the test relies on:
        // findChild returns null when nothing matches, and the next line reads through the
        // pointer.
        auto* value = empty.findChild<QLabel*>(QStringLiteral("value"));
        QCOMPARE(value->text(), QStringLiteral("—"));
        QCOMPARE(value->palette().color(QPalette::WindowText), Theme::textMuted());
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);

        // Three spaces are a value like another: they are neither trimmed nor replaced by the
        // dash, and they keep the white of a filled row.
        InfoRow blanks(QStringLiteral("Téléphone"), QStringLiteral("   "));
        value = blanks.findChild<QLabel*>(QStringLiteral("value"));
        QCOMPARE(value->text(), QStringLiteral("   "));
        QCOMPARE(value->palette().color(QPalette::WindowText), QColor(Qt::white));

        // The label found before is read again after setValue(), so the row has to update that
        // same label rather than replace it.
        blanks.setValue(QStringLiteral("<b>0470</b>"));
        QCOMPARE(value->text(), QStringLiteral("<b>0470</b>"));
        // The caption is looked for by its text among all the row's labels. The string itself must
        // be in capitals, accents included; capitals applied by the font alone would leave text()
        // as it was given.
        const QStringList labels = [&] {
            QStringList texts;
            for (const QLabel* label : blanks.findChildren<QLabel*>())
                texts << label->text();
            return texts;
        }();
        QVERIFY(labels.contains(QStringLiteral("TÉLÉPHONE")));
    }

    void sectionTitleIsUpperCasedWithItsAccents()
    {
        const SectionTitle plain(QStringLiteral("Terminé"));
        QCOMPARE(plain.text(), QStringLiteral("TERMINÉ"));
        QVERIFY(plain.systemImage().isEmpty());
        const SectionTitle withSymbol(QStringLiteral("Terminé"), QStringLiteral("cpu"));
        // Both titles have the same words, so their text widths cancel out and the difference is
        // what the symbol adds, 18 pixels, whatever the font measures.
        QCOMPARE(withSymbol.sizeHint().width() - plain.sizeHint().width(), 12 + 6);
    }

    void searchFieldClearButtonFollowsTheText()
    {
        SearchField field(QStringLiteral("Rechercher un client"));
        QSignalSpy changes(&field, &SearchField::textChanged);
        // isVisible() is false for a child of a window that is not shown, so without this the
        // button would look hidden whatever the text.
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Rechercher un client"));
        QVERIFY(!field.clearButton()->isVisible());

        QTest::keyClicks(field.lineEdit(), QStringLiteral("Du"));
        QVERIFY(field.clearButton()->isVisible());
        QCOMPARE(field.text(), QStringLiteral("Du"));

        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        QCOMPARE(field.text(), QString());
        QVERIFY(!field.clearButton()->isVisible());
        // One signal for "D", one for "Du" and one for the clearing. A clear button that emitted
        // twice, or a field that stayed silent when cleared, would change the count.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.last().at(0).toString(), QString());

        // Text set by the program brings the button back just as typed text does.
        field.setText(QStringLiteral("AB-123"));
        QVERIFY(field.clearButton()->isVisible());
    }

    void fileBadgeLooks_data()
    {
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("present");
        QTest::newRow("original") << FileKind::original << "AVANT" << Theme::textSecondary();
        // The blue is written out because the test body sets the accent to #0A84FF, which is 10,
        // 132, 255, only after this table has been built.
        QTest::newRow("modified") << FileKind::modified << "APRÈS" << QColor(10, 132, 255);
        QTest::newRow("other") << FileKind::other << "AUTRE" << Theme::textMuted();
        QTest::newRow("photo") << FileKind::photo << "PHOTO" << Theme::textMuted();
    }

    void fileBadgeLooks()
    {
        QFETCH(FileKind, kind);
        QFETCH(QString, label);
        QFETCH(QColor, present);
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        FileBadge badge(kind, true);
        QCOMPARE(badge.text(), label);
        QCOMPARE(badge.look().text, present);
        QCOMPARE(badge.look().border, present);
        QCOMPARE(badge.look().fill.alpha(), 0);

        // With the file absent the kind no longer matters: the four rows expect the same muted
        // text and fainter border.
        badge.setPresent(false);
        QCOMPARE(badge.look().text, Theme::withOpacity(Theme::textMuted(), 0.6));
        QCOMPARE(badge.look().border, Theme::withOpacity(Theme::textMuted(), 0.3));
    }

    void statusBadgeLooks()
    {
        StatusBadge badge(JobStatus::inProgress);
        QCOMPARE(badge.text(), QStringLiteral("EN COURS"));
        QCOMPARE(badge.look().text, QColor(238, 90, 14));
        QCOMPARE(badge.look().fill, Theme::withOpacity(QColor(238, 90, 14), 0.14));
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        // The badge is not touched between the two accents, so look() has to work its colours out
        // from the current theme rather than keep those of its construction.
        QCOMPARE(badge.look().text, QColor(10, 132, 255));

        badge.setStatus(JobStatus::done);
        QCOMPARE(badge.text(), QStringLiteral("TERMINÉ"));
        // The accent is still blue here, which shows that a finished job takes the success colour
        // and not the accent.
        QCOMPARE(badge.look().text, Theme::success());
        QCOMPARE(badge.look().fill, Theme::withOpacity(Theme::success(), 0.14));
        badge.setStatus(JobStatus::planned);
        QCOMPARE(badge.text(), QStringLiteral("PLANIFIÉ"));
        badge.setStatus(JobStatus::cancelled);
        QCOMPARE(badge.text(), QStringLiteral("ANNULÉ"));
        QCOMPARE(badge.look().text, Theme::textMuted());
    }

    void statCardShrinksItsValueThenCutsIt()
    {
        StatCard card(QStringLiteral("CA ce mois"), QStringLiteral("12 345,00 €"), QStringLiteral("eurosign"), false);
        FittedText* value = card.valueText();
        QCOMPARE(value->color(), QColor(Qt::white));
        card.resize(400, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(value->fittedFont().pixelSize(), 26);
        QCOMPARE(value->shownText(), value->text());

        // A little too wide: smaller type, all of it shown.
        const double natural = QFontMetricsF(Fonts::font(26, QFont::Black, true)).horizontalAdvance(value->text());
        // The 32 pixels stand for the width the card keeps around its value, which leaves the
        // value about 80 percent of what it needs. That calls for type near 26 × 0.8 = 20.8
        // pixels, between the floor of 16 and the full 26, so nothing has to be cut.
        card.resize(qRound(natural * 0.8) + 32, card.height());
        // Runs the events that are waiting, so that the new width has reached the value before its
        // font is read.
        QTest::qWait(0);
        QVERIFY(value->fittedFont().pixelSize() < 26);
        QVERIFY(value->fittedFont().pixelSize() >= 16);
        QCOMPARE(value->shownText(), value->text());

        // Far too wide: no smaller than 0.6 of 26, then cut.
        card.setValue(QStringLiteral("1 234 567 890 123 456,00 €"));
        card.resize(160, card.height());
        QTest::qWait(0);
        // 0.6 × 26 is 15.6, so 16 is the smallest whole pixel size that does not go below the
        // limit.
        QCOMPARE(value->fittedFont().pixelSize(), 16);
        QVERIFY(value->shownText().endsWith(u'…'));

        const StatCard accented(QStringLiteral("CA"), QStringLiteral("1"), QStringLiteral("eurosign"), true);
        QCOMPARE(accented.valueText()->color(), QColor(238, 90, 14));
    }

    void buttonStyles()
    {
        QPushButton primary(QStringLiteral("Enregistrer"));
        PrimaryButtonStyle::apply(&primary);
        QCOMPARE(primary.text(), QStringLiteral("Enregistrer"));
        // The capitals come from the font and text() stays as written, unlike SectionTitle, whose
        // text is itself turned into capitals.
        QCOMPARE(primary.font().capitalization(), QFont::AllUppercase);
        QCOMPARE(primary.font().weight(), QFont::ExtraBold);
        QCOMPARE(primary.font().pixelSize(), 12);

        QPushButton ghost(QStringLiteral("Annuler"));
        GhostButtonStyle::apply(&ghost, QStringLiteral("xmark"));
        QCOMPARE(ghost.font().capitalization(), QFont::MixedCase);
        QCOMPARE(ghost.font().weight(), QFont::DemiBold);
        QVERIFY(!ghost.icon().isNull());
    }

    void iconButtonRoles()
    {
        IconButton plain(QStringLiteral("pencil"), QStringLiteral("Modifier le véhicule"));
        QCOMPARE(plain.toolTip(), QStringLiteral("Modifier le véhicule"));
        QCOMPARE(plain.size(), QSize(26, 26));
        QCOMPARE(plain.glyphColor(), Theme::textSecondary());
        const IconButton cancel(QStringLiteral("xmark"), QStringLiteral("Fermer"), IconButton::Role::cancel);
        QCOMPARE(cancel.glyphColor(), Theme::textSecondary());
        const IconButton destructive(
            QStringLiteral("trash"), QStringLiteral("Supprimer"), IconButton::Role::destructive);
        // rgb() leaves the opacity out, so the hue is compared exactly and the opacity apart, with
        // a tolerance: QColor stores alpha as an integer, and 0.85 does not come back from it
        // exactly.
        QCOMPARE(destructive.glyphColor().rgb(), QColor(255, 69, 58).rgb());
        QVERIFY(qAbs(destructive.glyphColor().alphaF() - 0.85) < 0.01);

        QSignalSpy clicks(&plain, &IconButton::clicked);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QTest::mouseClick(&plain, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void emptyStateTexts()
    {
        const EmptyStateView view(QStringLiteral("Aucun client"), QStringLiteral("Créez votre première fiche."),
            QStringLiteral("person.2.fill"));
        const auto* title = view.findChild<QLabel*>(QStringLiteral("title"));
        const auto* message = view.findChild<QLabel*>(QStringLiteral("message"));
        QCOMPARE(title->text(), QStringLiteral("Aucun client"));
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(message->text(), QStringLiteral("Créez votre première fiche."));
        QCOMPARE(message->maximumWidth(), 320);
        QVERIFY(message->alignment() & Qt::AlignHCenter);
        QCOMPARE(message->palette().color(QPalette::WindowText), Theme::textSecondary());
    }

    void avatarKeepsTheInitialsItIsGiven()
    {
        // Lower-case initials show that the avatar changes nothing: turning them into capitals is
        // left to the caller.
        Avatar avatar(QStringLiteral("jd"), 44);
        QCOMPARE(avatar.initials(), QStringLiteral("jd"));
        QCOMPARE(avatar.size(), QSize(44, 44));
    }

    // The fill follows the colour it reads at each paint and leaves the corners clear; the border lies inside the
    // edge; an invalid colour draws no fill.
    void roundedFillPaintsInsideItsShape()
    {
        QColor fill(200, 40, 40);
        // The function holds a reference to the local colour, so assigning to that variable is
        // enough to change the next paint, with no call on the widget. The variable is declared
        // first so that it outlives the widget.
        RoundedFill plain(8, [&fill] { return fill; });
        plain.resize(60, 40);
        // Paints the widget afresh at each call, so a changed colour shows without an update().
        // The image starts out transparent, so a pixel the widget leaves alone reads as alpha 0.
        const auto at = [](QWidget& widget, int x, int y) {
            QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // without the window's background
            return image.pixelColor(x, y);
        };
        QCOMPARE(at(plain, 30, 20), QColor(200, 40, 40));
        // The corner pixel lies outside the arc of radius 8, while 30, 20 is the middle of the 60
        // × 40 widget.
        QCOMPARE(at(plain, 0, 0).alpha(), 0);
        fill = QColor(20, 90, 200);
        QCOMPARE(at(plain, 30, 20), QColor(20, 90, 200));
        fill = QColor();
        QCOMPARE(at(plain, 30, 20).alpha(), 0);

        RoundedFill bordered(
            8, [] { return QColor(0, 0, 0); }, QColor(255, 255, 255), nullptr);
        bordered.resize(60, 40);
        // The middle of the topmost pixel row is pure border colour, so the line is neither cut
        // off by the edge nor blended with the fill.
        QCOMPARE(at(bordered, 30, 0), QColor(255, 255, 255));
        QCOMPARE(at(bordered, 30, 20), QColor(0, 0, 0));
    }

    // A list column shown while the mood changes takes the tones of one made afterwards, on the column and on the
    // page beside it; made without a count name, its title row holds the title alone.
    void listColumnFollowsTheMood()
    {
        // The widget is declared before the parts because members are initialised in that order
        // and make() is given its address.
        struct Screen {
            QWidget widget;
            ListColumn parts
                = ListColumn::make(&widget, QStringLiteral("Facturation"), 120, QStringLiteral("column"), QString());
            Screen()
            {
                parts.addDetail(&widget);
                widget.resize(300, 200);
            }
            // The column's tint and the page.
            QList<QColor> tones()
            {
                // In a widget 300 wide with a column of 120, x = 60 falls in the middle of the
                // column and x = 250 on the page. y = 190 is close to the bottom, away from the
                // title row.
                const QImage image = widget.grab().toImage();
                return {image.pixelColor(60, 190), image.pixelColor(250, 190)};
            }
        };
        Screen shown;
        QVERIFY(!shown.parts.count);
        QCOMPARE(shown.parts.title->count(), 2); // the title and the stretch
        const QList<QColor> noir = shown.tones();
        QCOMPARE(noir.at(1), Theme::background());

        Theme::source().setMood(QStringLiteral("foret"));
        Screen made;
        QCOMPARE(shown.tones(), made.tones());
        QCOMPARE(made.tones().at(1), Theme::background());
        // Without this check, a tint that was the same in both moods would pass the comparison of
        // the two screens.
        QVERIFY(made.tones().at(0) != noir.at(0));
    }

    // A label that follows the accent takes its colour at once and each new accent after, until it is gone.
    void labelFollowsTheAccent()
    {
        // The white is only a starting colour, which followAccent() must replace before any accent
        // changes. The label has no parent, so the test deletes it itself.
        auto* label = KitLabel::make(QStringLiteral("● Encaissé"), Fonts::font(10), Qt::white, nullptr);
        KitLabel::followAccent(label, [] { return Theme::withOpacity(Theme::accent(), 0.35); });
        QCOMPARE(label->palette().color(QPalette::WindowText), Theme::withOpacity(Theme::accent(), 0.35));
        Theme::source().setAccentHex(QStringLiteral("#0A84FF"));
        QCOMPARE(label->palette().color(QPalette::WindowText), Theme::withOpacity(QColor(0x0A, 0x84, 0xFF), 0.35));
        delete label;
        // Nothing is compared after this change: the step passes by returning, since a callback
        // still tied to the deleted label would reach into freed memory.
        Theme::source().setAccentHex(QStringLiteral("#30D158"));
    }

    // What assistive technology reads: an icon's button by its tool tip, also after the tool tip changes; a field by
    // its caption, a compound field through the line inside it, without a mnemonic or a closing colon.
    void accessibleNames()
    {
        // Asks through the accessibility interface, as a screen reader does, rather than reading a
        // property of the widget. An object without an interface gives an empty name.
        const auto name = [](QObject* object) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        IconButton button(QStringLiteral("trash"), QStringLiteral("Supprimer la ligne"));
        QCOMPARE(name(&button), QStringLiteral("Supprimer la ligne"));
        button.setToolTip(QStringLiteral("Supprimer le fichier"));
        QCOMPARE(name(&button), QStringLiteral("Supprimer le fichier"));

        // Declared before the field because both functions of its binding refer to it.
        std::optional<double> amount;
        EuroField euro(
            QStringLiteral("0"), {[&] { return amount; }, [&](const std::optional<double>& v) { amount = v; }});
        // The line has no name yet, which shows that the one read below comes from give().
        QCOMPARE(name(euro.lineEdit()), QString());
        AccessibleNames::give(&euro, QStringLiteral("&Montant reçu :"));
        QCOMPARE(name(euro.lineEdit()), QStringLiteral("Montant reçu"));

        QDateEdit date;
        AccessibleNames::give(&date, QStringLiteral("Date"));
        QCOMPARE(name(&date), QStringLiteral("Date"));

        SearchField search(QStringLiteral("Rechercher…"));
        // The search field needs no call to give(): the text it was built with is already its
        // name, ellipsis included.
        QCOMPARE(name(search.findChild<QLineEdit*>()), QStringLiteral("Rechercher…"));
    }
};

QTEST_MAIN(TestComponents)
#include "tst_Components.moc"
