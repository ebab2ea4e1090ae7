#pragma once

#include "Workshop.h"

#include <QObject>

// A workshop's day, lived through the program as main assembles it, in the order a workshop lives it. Each step
// starts where the one before left the program; the names of what the day made are kept for the steps after it
// and for the next morning.
class WorkshopDay : public QObject {
    Q_OBJECT

public:
    // What the day made, by the names a person would look for.
    static inline const QString firstName = QStringLiteral("Julien");
    static inline const QString lastName = QStringLiteral("Lambert");
    static inline const QString company = QStringLiteral("Lambert Motorsport SRL");
    static inline const QString vatNumber = QStringLiteral("BE0417497106");
    static inline const QString vehicleBrand = QStringLiteral("Volkswagen");
    static inline const QString vehicleModel = QStringLiteral("Golf");
    static inline const QString plate = QStringLiteral("1-ABC-234");

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The first start: the program opens on the sign-in screen and is used in the local mode.
    void opensInTheLocalMode();
    // A company client with its Belgian VAT number, one vehicle and one job.
    void aClientAVehicleAndAJob();
    // The job's stock read and tuned file, their comparison, two photos and the job sheet PDF.
    void theJobsFilesAndSheet();
    // The billing settings, a quote from the job, the invoice, its validation, its PDF and Peppol export, a partial
    // payment and a credit note.
    void billingTheJob();
    // An expense with its receipt, the accounting tabs and the accountant's export.
    void theAccounts();
    // The global search finds the day's records.
    void searching();
    // A draft, a job, a vehicle, a client, an expense and a file deleted.
    void deleting();
    // Quitting, then the program started again on the same home: everything is still there, the deleted is gone.
    void quittingAndStartingAgain();

private:
    Computer m_computer;
};

// The second start of the program on the day's home, run as a process of its own by the day's last step.
class NextMorning : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // What each step of the day left, found again as the day left it.
    void theClientAndHisVehicle();
    void theFilesAndPhotos();
    void theBilling();
    void theAccounts();
    // What the day deleted stays deleted.
    void theDeletedStayDeleted();

private:
    Computer m_computer;
};
