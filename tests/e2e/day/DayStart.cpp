/*
 * Plays the start of the day through the texts on the screen: local mode, then a client, a vehicle
 * and a job, and later the second start that looks for them again. The steps of a class share one
 * running program and carry on from the screen the step before left, so their order matters.
 * NextMorning runs in another process, so it shares only the constants of WorkshopDay and what the
 * program stored on disk.
 */
#include "WorkshopDay.h"

#include "Drive.h"

#include "account/AuthStore.h"

#include <QDialog>
#include <QLabel>

void WorkshopDay::initTestCase()
{
    // Qt Test runs this before the first step, and skips the steps if it fails.
    m_computer.start();
}

void WorkshopDay::cleanupTestCase()
{
}

void WorkshopDay::opensInTheLocalMode()
{
    QVERIFY(Drive::click(QStringLiteral("Utiliser en mode local, sans compte")));
    // The section's name is also the failure message, so a failed run tells which of them was not
    // on screen.
    for (const QString& section : {QStringLiteral("Tableau de bord"), QStringLiteral("Clients"),
             QStringLiteral("Véhicules"), QStringLiteral("Interventions"), QStringLiteral("Agenda"),
             QStringLiteral("Facturation"), QStringLiteral("Comptabilité")})
        QVERIFY2(Drive::viewShowing(section), qPrintable(section));
    QCOMPARE(m_computer.auth().phase(), AuthStore::Phase::local);
}

void WorkshopDay::aClientAVehicleAndAJob()
{
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    QVERIFY(Drive::click(QStringLiteral("Nouveau client")));
    Drive::fillSheet({{QStringLiteral("Prénom"), firstName}, {QStringLiteral("Nom"), lastName},
        {QStringLiteral("Téléphone"), QStringLiteral("+32 470 12 34 56")},
        {QStringLiteral("E-mail"), QStringLiteral("julien@lambert-motorsport.be")},
        {QStringLiteral("Rue et numéro"), QStringLiteral("Rue de la Station 12")},
        {QStringLiteral("Code postal"), QStringLiteral("5000")}, {QStringLiteral("Ville"), QStringLiteral("Namur")},
        {QStringLiteral("Société"), company}, {QStringLiteral("N° TVA"), vatNumber}});
    // A failed check inside fillSheet returns from fillSheet alone; without this test the step
    // would go on after a sheet that was not filled.
    if (QTest::currentTestFailed())
        return;
    // The client's record shows who he is and how he is billed.
    QVERIFY(Drive::find<QLabel>(company));
    QVERIFY(Drive::find<QLabel>(vatNumber));
    QVERIFY(Drive::viewShowing(firstName + u' ' + lastName));

    QVERIFY(Drive::click(QStringLiteral("Ajouter un véhicule")));
    Drive::fillSheet({{QStringLiteral("Marque"), vehicleBrand}, {QStringLiteral("Modèle"), vehicleModel},
        {QStringLiteral("Motorisation (ex. 2.0 TDI 150)"), QStringLiteral("2.0 TDI 150")},
        {QStringLiteral("Année"), QStringLiteral("2017")}, {QStringLiteral("Plaque"), plate},
        {QStringLiteral("VIN / N° de châssis"), QStringLiteral("WVWZZZAUZHW123456")},
        {QStringLiteral("Calculateur moteur (ex. Bosch EDC17C64)"), QStringLiteral("Bosch EDC17C64")},
        {QStringLiteral("Puissance (ch)"), QStringLiteral("150")},
        {QStringLiteral("Couple (Nm)"), QStringLiteral("340")}});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Drive::find<QLabel>(QStringLiteral("Bosch EDC17C64")));

    // A new job of that vehicle opens its sheet, where the results and the price are typed.
    QVERIFY(Drive::click(QStringLiteral("Nouvelle reprogrammation")));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("PUISSANCE APRÈS (CH)")), QStringLiteral("190")));
    QVERIFY(Drive::type(Drive::field(QStringLiteral("COUPLE APRÈS (NM)")), QStringLiteral("400")));
    QWidget* price = Drive::field(QStringLiteral("PRIX"));
    QVERIFY(Drive::type(price, QStringLiteral("450")));
    // Tab takes the keyboard out of the price before the page is left, so a value committed at the
    // end of editing is committed here.
    QTest::keyClick(price, Qt::Key_Tab);

    // The job is listed with the others.
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::viewShowing(plate));
}

void NextMorning::initTestCase()
{
    m_computer.start();
}

void NextMorning::cleanupTestCase()
{
}

void NextMorning::theClientAndHisVehicle()
{
    // The program opens straight in the local mode chosen the day before.
    QVERIFY(Drive::viewShowing(QStringLiteral("Clients")));
    QCOMPARE(m_computer.auth().phase(), AuthStore::Phase::local);
    QVERIFY(Drive::clickRow(QStringLiteral("Clients")));
    // First name, space, last name, "Julien Lambert", is the form the client's page showed the day
    // before.
    QVERIFY(Drive::clickRow(WorkshopDay::firstName + u' ' + WorkshopDay::lastName));
    QVERIFY(Drive::find<QLabel>(WorkshopDay::company));
    QVERIFY(Drive::find<QLabel>(WorkshopDay::vatNumber));
    // This text has no shared constant: it must stay equal to the one typed in
    // aClientAVehicleAndAJob.
    QVERIFY(Drive::find<QLabel>(QStringLiteral("Bosch EDC17C64")));
    QVERIFY(Drive::clickRow(QStringLiteral("Interventions")));
    QVERIFY(Drive::viewShowing(WorkshopDay::plate));
}
