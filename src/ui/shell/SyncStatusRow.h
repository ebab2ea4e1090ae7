#pragma once

#include <QAbstractButton>

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QStackedWidget;
class SyncEngine;

// The footer's synchronisation row: the engine's state as an icon, a title and a subtitle, read together as its name;
// clicking it runs a synchronisation. While one runs a click does nothing, and the row keeps the keyboard. The
// subtitle goes on as many lines as it needs. The engine goes with its account scope: the row then hides and deletes
// itself, and a click that comes before that does nothing.
class SyncStatusRow : public QAbstractButton {
    Q_OBJECT

public:
    // The title while nothing fails but changes made here have not reached the account yet.
    static inline const QString waitingTitle = QStringLiteral("Modifications en attente");
    // The title while nothing fails but files this library lacks are not on the server yet.
    static inline const QString awaitedTitle = QStringLiteral("Téléchargement en attente");
    // The title and second line while the server is reached but does not answer in time.
    static inline const QString slowTitle = QStringLiteral("Serveur lent");
    static inline const QString slowSubtitle = QStringLiteral("Le serveur tarde à répondre.");
    // Said of a run planned after a refusal that may pass by itself: its time.
    static inline const QString nextTryNote = QStringLiteral("Nouvel essai automatique à %1.");

    SyncStatusRow(SyncEngine* engine, QWidget* parent = nullptr);

    // The second line for a state: the failure's message, the offline or slow notice, the files awaited from the
    // server, or the time of the last run; with the time of the next try when one is planned.
    static QString subtitle(const SyncEngine& engine);
    static QString title(const SyncEngine& engine);

    QString titleText() const;
    QString subtitleText() const;
    // Whether a synchronisation runs now: the row then takes no click.
    bool isSyncing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<SyncEngine> m_engine;
    QStackedWidget* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
};
