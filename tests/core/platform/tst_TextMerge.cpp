/*
 * Checks a three-way merge of texts: what a user changed in a base text is carried over to the
 * text another writer stored in the meantime. The tests go from the whole to the parts: rebase
 * from texts alone, rebase from a known Edit, the list of changes between two texts, and the
 * single edit that a selection helps to find. An Edit replaces the half-open range from from to to
 * of the older text by inserted, with positions in UTF-16 units. An empty range is therefore an
 * insertion, and an empty inserted a removal.
 */
#include "platform/TextMerge.h"

#include <QTest>

class TestTextMerge : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the common base, the user's text, the text stored by the other writer and the
    // merge. The rows hold to a few rules: what the other wrote stays, what the user removed goes
    // if it is still there, and what the user typed lands as near its old surroundings as the
    // stored text allows.
    void rebase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("result");
        QTest::newRow("nobody else wrote") << "Vidange"
                                           << "Vidange faite"
                                           << "Vidange"
                                           << "Vidange faite";
        QTest::newRow("no edit") << "Vidange"
                                 << "Vidange"
                                 << "Pneus usés"
                                 << "Pneus usés";
        QTest::newRow("edit before the other change") << "Vidange. Pneus"
                                                      << "Bonne vidange. Pneus"
                                                      << "Vidange. Pneus usés"
                                                      << "Bonne vidange. Pneus usés";
        QTest::newRow("edit after the other change") << "Huile 5W30, filtre"
                                                     << "Huile 5W30, filtre neuf"
                                                     << "Huile 0W20, filtre"
                                                     << "Huile 0W20, filtre neuf";
        // The user removed "jour", the range [3, 7), and the other added text at 12. The two do
        // not touch, so both apply.
        QTest::newRow("removal before the other change") << "Bonjour tout"
                                                         << "Bon tout"
                                                         << "Bonjour tout le monde"
                                                         << "Bon tout le monde";
        // Both inserted at position 7, the end of the base. The stored insertion comes first and
        // the user's after it.
        QTest::newRow("typing where the other typed goes after") << "Vidange"
                                                                 << "Vidange à faire"
                                                                 << "Vidange faite"
                                                                 << "Vidange faite à faire";
        // The other replaced [9, 10), "B" by "A", and the user typed at 10, the end of that
        // stretch. Typing at the end of a replaced stretch goes after its replacement.
        QTest::newRow("a keystroke on text that lost to another") << "Texte de B"
                                                                  << "Texte de B !"
                                                                  << "Texte de A"
                                                                  << "Texte de A !";
        QTest::newRow("a keystroke on a text replaced whole") << "Vidange"
                                                              << "Vidange."
                                                              << "Pneus usés"
                                                              << "Pneus usés.";
        // The "x" was typed at 2, inside the stretch [0, 4) that became "Paul". That place no
        // longer exists, so the "x" goes after the whole replacement instead of splitting it.
        QTest::newRow("edit inside the other change keeps it") << "Jean"
                                                               << "Jexan"
                                                               << "Paul"
                                                               << "Paulx";
        // The removed "Jean" is already gone from the stored text. The removal must not fall on
        // "Paul", which the user never saw.
        QTest::newRow("removing what the other replaced removes nothing of it") << "Jean Dupont"
                                                                                << " Dupont"
                                                                                << "Paul Dupont"
                                                                                << "Paul Dupont";
        // The user replaced [4, 11) and the other only [4, 7) within it. The untouched " ghi"
        // goes, "DEF" stays because the other wrote it, and "XYZ" follows it.
        QTest::newRow("edit across the other change") << "abc def ghi"
                                                      << "abc XYZ"
                                                      << "abc DEF ghi"
                                                      << "abc DEFXYZ";
        // The two emoji share their first surrogate and differ in the second. A comparison by
        // single units would make an edit that starts in the middle of a character.
        QTest::newRow("surrogate pair kept whole") << "😀"
                                                   << "😁"
                                                   << "😀 ok"
                                                   << "😁 ok";
        // The same letter inserted at the same place by both writers counts once: the result is
        // "ab", not "abb".
        QTest::newRow("both wrote the same") << "a"
                                             << "ab"
                                             << "ab"
                                             << "ab";
        // The word goes in at 10 in the base. The stored text has one more letter before that
        // place, the plural "s", so it lands at 11; the change at the other end does not move it.
        QTest::newRow("a word put between changes at both ends") << "Embrayage usé, disque à changer"
                                                                 << "Embrayage très usé, disque à changer"
                                                                 << "Embrayages usé, disque à changer demain."
                                                                 << "Embrayages très usé, disque à changer demain.";
        // The new "très " equals the word beside it, so the texts cannot tell which of the two was
        // typed. Either reading gives the same result, moved by the five characters of "Gros ".
        QTest::newRow("a word typed again after a pull that kept the first")
            << "Embrayage très usé."
            << "Embrayage très très usé."
            << "Gros Embrayage très usé. Disque ok."
            << "Gros Embrayage très très usé. Disque ok.";
        // Only the changes before the edit may move it. "neuf" is two characters longer than "ok",
        // so the insertion at 20 lands at 22, and the longer ending plays no part.
        QTest::newRow("edit between two changes of the other") << "Turbo ok, vanne EGR sale, filtre ok"
                                                               << "Turbo ok, vanne EGR très sale, filtre ok"
                                                               << "Turbo neuf, vanne EGR sale, filtre à changer"
                                                               << "Turbo neuf, vanne EGR très sale, filtre à changer";
        QTest::newRow("removal between two changes of the other") << "Turbo ok, vanne EGR sale, filtre ok"
                                                                  << "Turbo ok, filtre ok"
                                                                  << "Turbo neuf, vanne EGR sale, filtre à changer"
                                                                  << "Turbo neuf, filtre à changer";
        // The other moved the last sentence to the front. The edit follows the words around it: "
        // AV" typed at 14 lands at 22, after the eight characters of "Freins. ".
        QTest::newRow("words the other moved around the edit") << "Vidange. Pneus. Freins."
                                                               << "Vidange. Pneus AV. Freins."
                                                               << "Freins. Vidange. Pneus."
                                                               << "Freins. Vidange. Pneus AV.";
        // Nothing around the insertion is left to hold on to, so the typed text goes to the end
        // just as it was typed, trailing space included.
        QTest::newRow("surroundings gone: after what replaced them") << "Pneus usés"
                                                                     << "Pneus très usés"
                                                                     << "Batterie neuve"
                                                                     << "Batterie neuvetrès ";
    }

    void rebase()
    {
        QFETCH(QString, base);
        QFETCH(QString, edited);
        QFETCH(QString, stored);
        QFETCH(QString, result);
        // The order of the arguments matters. Where both writers inserted at one place, the text
        // of the last argument comes first, so swapping edited and stored would change such rows.
        QCOMPARE(TextMerge::rebase(base, edited, stored), result);
    }

    // The user replaced the stretch [from, to) of base with typed while someone else wrote stored: every character
    // typed is in the result, whatever it shares with what it replaces or with the other writer's text.
    void rebaseKeepsEveryTypedCharacter_data()
    {
        // These rows pass the typed stretch itself instead of the edited text. A comparison of
        // texts takes letters shared with the replaced word as untouched, and they could then
        // vanish with the other writer's change.
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("result");
        // The range [10, 13) is "usé", which the other turned into "neuf". "usagé" shares its
        // first two letters and its last with "usé", and still has to arrive whole after "neuf".
        QTest::newRow("retyped over the other's change") << "Embrayage usé." << 10 << 13 << "usagé"
                                                         << "Embrayage neuf."
                                                         << "Embrayage neufusagé.";
        // From the texts alone this would read as removing "sé" from "usé", with no letter typed,
        // and the "u" would be lost.
        QTest::newRow("first letter of a retyped word") << "Embrayage usé." << 10 << 13 << "u"
                                                        << "Embrayage neuf."
                                                        << "Embrayage neufu.";
        QTest::newRow("typed shares its end with what it replaces") << "Pneus AV usés" << 6 << 8 << "ARAV"
                                                                    << "Pneus AV neufs"
                                                                    << "Pneus ARAV neufs";
        // The other changed only the "V" into "R". The user's selection removes the "A", which is
        // still there, the "R" stays, and "AVG" goes after it.
        QTest::newRow("typed over the other's change, sharing its start") << "Pneus AV" << 6 << 8 << "AVG"
                                                                          << "Pneus AR"
                                                                          << "Pneus RAVG";
        QTest::newRow("typed where the other typed") << "Vidange" << 7 << 7 << " à faire"
                                                     << "Vidange faite"
                                                     << "Vidange faite à faire";
        QTest::newRow("same letter typed before the same letter") << "aa" << 0 << 0 << "a"
                                                                  << "aab"
                                                                  << "aaab";
        // The insertion at 8 touches the start of the other's stretch [8, 11), so it stays before
        // the replacement. Typing at the end of such a stretch goes after it.
        QTest::newRow("typed just before the other's change") << "Vidange usé" << 8 << 8 << "très "
                                                              << "Vidange neuf"
                                                              << "Vidange très neuf";
        // The other deleted "usé " with its space, the range [10, 14). The typed word takes the
        // place of its own range and does not bring that space back, hence "neufà".
        QTest::newRow("typed inside a stretch the other deleted") << "Embrayage usé à changer" << 10 << 13 << "neuf"
                                                                  << "Embrayage à changer"
                                                                  << "Embrayage neufà changer";
        QTest::newRow("deleted what the other changed") << "Embrayage usé à changer" << 10 << 13 << ""
                                                        << "Embrayage neuf à changer"
                                                        << "Embrayage neuf à changer";
        // The typed "d" is also the first letter of the replaced "def". It counts as typed, so it
        // follows "DEF" with the rest.
        QTest::newRow("selection across the other's change") << "abc def ghi" << 4 << 11 << "dXYZ"
                                                             << "abc DEF ghi"
                                                             << "abc DEFdXYZ";
        QTest::newRow("nobody else wrote") << "Embrayage usé." << 10 << 13 << "usagé"
                                           << "Embrayage usé."
                                           << "Embrayage usagé.";
    }

    void rebaseKeepsEveryTypedCharacter()
    {
        QFETCH(QString, base);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, result);
        QCOMPARE(TextMerge::rebase(base, TextMerge::Edit{from, to, typed}, stored), result);
    }

    // The stretches one text changes of another: letters shared by chance do not cut a change in two, and a removal
    // that could stand at several places stands at the last.
    void changes_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<QList<TextMerge::Edit>>("changes");
        using Edits = QList<TextMerge::Edit>;
        QTest::newRow("same") << "Vidange"
                              << "Vidange" << Edits{};
        // The two names share an "a", but the change stays one stretch, [0, 4). Cut at that
        // letter, it would offer a later merge a place in the middle of a word.
        QTest::newRow("one word for another") << "Jean Dupont"
                                              << "Paul Dupont" << Edits{{0, 4, "Paul"}};
        // Both ranges are positions in the older text. The second is at 14, its length, and is not
        // moved by the five characters inserted before it.
        QTest::newRow("both ends") << "Embrayage usé."
                                   << "Gros Embrayage usé. Disque ok."
                                   << Edits{{0, 0, "Gros "}, {14, 14, " Disque ok."}};
        // Removing " usé" at [9, 13) or "usé " at [10, 14) gives the same text. The later range is
        // the one expected.
        QTest::newRow("removal at its last place") << "Embrayage usé à changer"
                                                   << "Embrayage à changer" << Edits{{10, 14, ""}};
        // The first emoji takes units 1 and 2, so its range ends at 3, although only its second
        // unit differs.
        QTest::newRow("surrogate pairs whole") << "a😀b😀"
                                               << "a😁b😀" << Edits{{1, 3, "😁"}};
        QTest::newRow("from nothing") << ""
                                      << "Vidange" << Edits{{0, 0, "Vidange"}};
    }

    void changes()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QFETCH(QList<TextMerge::Edit>, changes);
        const QList<TextMerge::Edit> found = TextMerge::changes(older, newer);
        QCOMPARE(found, changes);
        QString made = older;
        // The changes are applied from the last to the first because their positions belong to the
        // older text. Applied forwards, inserting "Gros " would move the place of the next change
        // from 14 to 19.
        for (auto change = found.crbegin(); change != found.crend(); ++change)
            made.replace(change->from, change->to - change->from, change->inserted);
        QCOMPARE(made, newer);
    }

    // The selection before a change decides which characters were typed when the texts alone cannot tell.
    void editFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<int>("selectedFrom");
        QTest::addColumn<int>("selectedTo");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("inserted");
        // With [10, 13) selected, the new text reads as "usé" retyped as "u". The same two texts
        // without a selection, two rows below, read as the removal of [11, 13).
        QTest::newRow("selection retyped with its first letter") << "Embrayage usé."
                                                                 << "Embrayage u." << 10 << 13 << 10 << 13 << "u";
        // An "a" put at 0, 1 or 2 gives the same text. The empty selection, a caret at 0, settles
        // it.
        QTest::newRow("letter typed before the same letter") << "aa"
                                                             << "aaa" << 0 << 0 << 0 << 0 << "a";
        QTest::newRow("no selection known") << "Embrayage usé."
                                            << "Embrayage u." << -1 << -1 << 11 << 13 << "";
        // A caret at 2 cannot explain a letter missing at 6, so the selection is set aside and the
        // texts decide.
        QTest::newRow("a change elsewhere than the selection") << "Vidange"
                                                               << "Vidang" << 2 << 2 << 6 << 7 << "";
        QTest::newRow("surrogate pair kept whole") << "😀"
                                                   << "😁" << -1 << -1 << 0 << 2 << "😁";
    }

    void editFollowsTheSelection()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QFETCH(int, selectedFrom);
        QFETCH(int, selectedTo);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, inserted);
        // A negative start in the table stands for no selection. A caret is a known selection with
        // an empty range and is still passed on.
        const std::optional<TextMerge::Edit> selected = selectedFrom < 0
            ? std::nullopt
            : std::optional<TextMerge::Edit>(TextMerge::Edit{selectedFrom, selectedTo, QString()});
        // The parentheses around the Edit keep the macro from taking the commas between its braces
        // as separators of its own arguments.
        QCOMPARE(TextMerge::edit(older, newer, selected), (TextMerge::Edit{from, to, inserted}));
    }
};

QTEST_MAIN(TestTextMerge)
#include "tst_TextMerge.moc"
