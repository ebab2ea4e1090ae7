#pragma once

#include <QAbstractButton>

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QStackedWidget;
class SyncEngine;

// The footer's synchronisation row: the engine's state as an icon, a title and a subtitle; clicking it runs a
// synchronisation. Disabled while one runs. The engine goes with its account scope: the row then hides and deletes
// itself, and a click that comes before that does nothing.
class SyncStatusRow : public QAbstractButton {
    Q_OBJECT

public:
    // The title while nothing fails but changes made here have not reached the account yet.
    static inline const QString waitingTitle = QStringLiteral("Modifications en attente");
    // The title while nothing fails but files this library lacks are not on the server yet.
    static inline const QString awaitedTitle = QStringLiteral("Téléchargement en attente");

    SyncStatusRow(SyncEngine* engine, QWidget* parent = nullptr);

    // The second line for a state: the failure's message, the offline notice, the files awaited from the server, or
    // the time of the last run.
    static QString subtitle(const SyncEngine& engine);
    static QString title(const SyncEngine& engine);

    QString titleText() const;
    QString subtitleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<SyncEngine> m_engine;
    QStackedWidget* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
};
