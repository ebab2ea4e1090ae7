#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the account scope shows instead of the main window when the user has just left the local mode and the
// local library holds clients: keep the two libraries apart, or move the local data into the account. The scope
// acts on the answer.
class LocalImportOffer : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("IMPORTER VOS DONNÉES DU MODE LOCAL ?");
    static inline const QString keepLabel = QStringLiteral("Garder séparées");
    static inline const QString importLabel = QStringLiteral("Importer dans mon compte");
    static inline const QString note
        = QStringLiteral("« Garder séparées » : vos données locales restent accessibles en repassant en mode local.");

    explicit LocalImportOffer(int localClients, QWidget* parent = nullptr);

    // "Vous avez 3 clients enregistrés en mode local sur ce Mac. …", with this desktop's words.
    static QString message(int localClients);

    QPushButton* keepButton() const { return m_keep; }
    QPushButton* importButton() const { return m_import; }

signals:
    void keepSeparate();
    void importData();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_keep;
    QPushButton* m_import;
};
