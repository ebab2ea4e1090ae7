#pragma once

#include <QWidget>

class ElidedText;
class QPushButton;
class Workspace;

// One link of the account server, on one line cut in its middle when it is too long, with "Copier" (the whole
// link, unchanged) and "Ouvrir". Once copied the button reads "Copié" for as long as the row lives, a new link
// included. Only a link the server may send us to is opened: anything else makes "Ouvrir" do nothing.
class LinkRow : public QWidget {
    Q_OBJECT

public:
    LinkRow(const QString& url, Workspace* workspace, QWidget* parent = nullptr);

    QString url() const;
    void setUrl(const QString& url);
    bool copied() const { return m_copied; }
    // The link as it is drawn at the row's width.
    QString shownText() const;

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }

private:
    void copy();
    void open();

    Workspace* m_workspace;
    ElidedText* m_text;
    QPushButton* m_copy;
    QPushButton* m_open;
    bool m_copied = false;
};
