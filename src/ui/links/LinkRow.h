#pragma once

#include <QWidget>

class LinkField;
class QPushButton;
class Workspace;

// One link of the account server, on one line cut in its middle when it is too long, with "Copier" (the whole
// link, unchanged) and "Ouvrir", or the texts the sheet gives instead. Once copied the button reads "Copié" for as
// long as the row lives, a new link included. Only a link the server may send us to is opened: anything else makes
// "Ouvrir" do nothing.
class LinkRow : public QWidget {
    Q_OBJECT

public:
    struct Labels {
        QString copy = QStringLiteral("Copier");
        QString open = QStringLiteral("Ouvrir");
    };

    LinkRow(const QString& url, Workspace* workspace, QWidget* parent = nullptr);
    LinkRow(const QString& url, Workspace* workspace, const Labels& labels, QWidget* parent = nullptr);

    QString url() const;
    void setUrl(const QString& url);
    bool copied() const { return m_copied; }
    // Reads "Copié" as after a copy: a row made again for the same sheet keeps what the user did.
    void markCopied();
    // The link as it is drawn at the row's width.
    QString shownText() const;

    LinkField* field() const { return m_field; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }

signals:
    void linkCopied();

private:
    void copy();
    void open();

    Workspace* m_workspace;
    LinkField* m_field;
    QPushButton* m_copy;
    QPushButton* m_open;
    bool m_copied = false;
};
