/*
 * Plays the end of a working day through the program's window: it creates a client, a vehicle,
 * jobs, a file, a draft invoice and an expense, and deletes each of them again. Each deletion goes
 * through the confirmation question and is then checked on screen, and for the file in storage
 * too. The program is then quit and run again, and the next morning's checks look for the same
 * names to prove that nothing came back. The constants at the top link the two halves, so both
 * must use the same values.
 */
#include "WorkshopDay.h"

#include "Drive.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>

namespace {

// The second client of the day, brought in to be deleted with all he has.
const QString doomedFirstName = QStringLiteral("Sophie");
const QString doomedLastName = QStringLiteral("Martin");
const QString doomedPlate = QStringLiteral("2-XYZ-987");
// Names the file on the desk, its row in the job and its stored copy, so one name follows it
// through all three.
const QString doomedFileName = QStringLiteral("martin-lecture.bin");
const QString doomedSupplier = QStringLiteral("Garage Fermé SPRL");

// Gives "Sophie Martin", the form in which the lists and the client's page are searched.
QString doomedName()
{
    return doomedFirstName + u' ' + doomedLastName;
}

// Clicks the job sheet's own "Supprimer" and confirms it.
void deleteTheShownJob()
{
    // Two "Supprimer" buttons are involved: this one raises the question, and the one named in the
    // next line confirms it.
    QVERIFY(Drive::click(QStringLiteral("Supprimer")));
    QCOMPARE(Drive::answer(QStringLiteral("Supprimer")), QStringLiteral("Supprimer cette intervention ?"));
}

} // namespace

void WorkshopDay::deleting()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
    Drive::fillSheet({{QStringLiteral("Prénom"), doomedFirstName}, {QStringLiteral("Nom"), doomedLastName}});
    // A failed check inside a called function ends only that function, so the test has to ask here
    // whether to stop.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Drive::viewShowing(doomedName()));
    QVERIFY(Drive::click(QStringLiteral("Ajouter un véhicule")));
    Drive::fillSheet({{QStringLiteral("Marque"), QStringLiteral("Peugeot")},
        {QStringLiteral("Modèle"), QStringLiteral("308")}, {QStringLiteral("Plaque"), doomedPlate}});
    if (QTest::currentTestFailed())
        return;

    // A job opened from the client's page, deleted there: the page goes back to the client.
    QVERIFY(Drive::find<QLabel>(QStringLiteral("INTERVENTIONS (0)")));
    QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
    QVERIFY(Drive::find(QStringLiteral("Fichiers de reprogrammation")));
    deleteTheShownJob();
    // The count is back to the 0 seen before the job was made, so the job left the client's page
    // as well.
    QVERIFY(Drive::find<QLabel>(QStringLiteral("INTERVENTIONS (0)")));

    // A job with a stock read: the file is deleted from its row, then the job from the job list.
    QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
    QFile read(Workshop::desk() + u'/' + doomedFileName);
    QVERIFY(read.open(QIODevice::WriteOnly));
    read.write(QByteArray(64 * 1024, '\x5a'));
    // Closing flushes the buffered bytes, so the whole 65,536 are on disk before the program is
    // given the path.
    read.close();
    // The answer is set before the click, because the click is what asks for a file.
    m_computer.panels.answerOpen({read.fileName()});
    QVERIFY(Drive::click(QStringLiteral("Ajouter")));
    // The row is kept to aim the next "Supprimer" at the file, as the job sheet has a button with
    // the same label.
    QWidget* row = Drive::holder(doomedFileName, "FileRow");
    QVERIFY(row);
    QTRY_COMPARE(Workshop::storedFiles(doomedFileName).size(), 1);
    QVERIFY(Drive::click(QStringLiteral("Supprimer"), row));
    QCOMPARE(Drive::answer(QStringLiteral("Supprimer")),
        QStringLiteral("Supprimer « ") + doomedFileName + QStringLiteral(" » ?"));
    QVERIFY(Drive::waitGone(doomedFileName));
    // Checked while the job still exists, so it is the row's deletion that emptied the storage and
    // not the job's.
    QTRY_VERIFY(Workshop::storedFiles(doomedFileName).isEmpty());

    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::clickRow(doomedName()));
    deleteTheShownJob();
    QVERIFY(Drive::waitGone(doomedPlate));

    // A job made from the vehicles' screen and deleted there, then the vehicle itself.
    QVERIFY(Drive::clickRow(QStringLiteral("Véhicules")));
    QVERIFY(Drive::clickRow(doomedPlate));
    QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
    QVERIFY(Drive::find(QStringLiteral("Fichiers de reprogrammation")));
    deleteTheShownJob();
    QVERIFY(Drive::find<QLabel>(QStringLiteral("INTERVENTIONS (0)")));
    QVERIFY(Drive::click(QStringLiteral("Supprimer le véhicule")));
    QCOMPARE(Drive::answer(QStringLiteral("Supprimer")), QStringLiteral("Supprimer ce véhicule ?"));
    QVERIFY(Drive::waitGone(doomedPlate));

    // The client, who has no issued document, is deleted for good.
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    QVERIFY(Drive::contextClickRow(doomedName()));
    QVERIFY(Drive::pick(QStringLiteral("Supprimer le client…")));
    // Only the presence of a question is checked here, not its wording.
    QVERIFY(!Drive::answer(QStringLiteral("Supprimer définitivement")).isEmpty());
    QVERIFY(Drive::waitGone(doomedName()));

    // A draft invoice, deleted from its editor.
    QVERIFY(Drive::clickRow(QStringLiteral("Facturation")));
    QVERIFY(
        Drive::clickAndPick(QStringLiteral("Nouveau devis ou nouvelle facture"), QStringLiteral("Nouvelle facture")));
    QVERIFY(Drive::click(QStringLiteral("Supprimer")));
    QVERIFY(!Drive::answer(QStringLiteral("Supprimer")).isEmpty());
    // This relies on no other draft being on show at this point.
    QVERIFY(Drive::waitGone(QStringLiteral("Brouillon")));

    // An expense, deleted from its form.
    QVERIFY(Drive::clickRow(QStringLiteral("Comptabilité")));
    QVERIFY(Drive::click(QStringLiteral("Dépenses")));
    QVERIFY(Drive::click(QStringLiteral("Ajouter une dépense")));
    // A QPointer turns null when the dialog is destroyed, so the wait below may test it whether
    // the form was hidden or deleted.
    QPointer<QDialog> form = Drive::dialog();
    QVERIFY(form);
    QVERIFY(Drive::type(QStringLiteral("ex. Alientech, Total, Amazon…"), doomedSupplier, form));
    QVERIFY(Drive::click(QStringLiteral("Supprimer"), form));
    QCOMPARE(Drive::answer(QStringLiteral("Supprimer")), QStringLiteral("Supprimer cette dépense ?"));
    QTRY_VERIFY(!form || !form->isVisible());
    QVERIFY(Drive::waitGone(doomedSupplier));
}

void WorkshopDay::quittingAndStartingAgain()
{
    // The first run ends before the second starts, so the next morning sees only what was kept on
    // disk.
    m_computer.quit();
    QCOMPARE(Workshop::runAgain(QStringLiteral("next morning")), 0);
}

void NextMorning::theDeletedStayDeleted()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    // The client who was kept must appear first: this shows the list is filled, without which the
    // absence checked next would prove nothing.
    QVERIFY(Drive::viewShowing(WorkshopDay::firstName + u' ' + WorkshopDay::lastName));
    QVERIFY(!Drive::viewShowing(doomedName(), nullptr, 2000));
    QVERIFY(Drive::clickRow(QStringLiteral("Véhicules")));
    QVERIFY(!Drive::isShown(doomedPlate));
    QVERIFY(!Drive::viewShowing(doomedPlate, nullptr, 1000));
    QVERIFY(Workshop::storedFiles(doomedFileName).isEmpty());
    QVERIFY(Drive::clickRow(QStringLiteral("Comptabilité")));
    QVERIFY(!Drive::isShown(doomedSupplier));
}
