#pragma once

#include "shell/AppEnvironment.h"

#include "account/ProUser.h"
#include "library/FileStore.h"

#include <QWidget>

#include <optional>

// The scope of one library: the signed-in account's, or the local mode's when there is no profile. When it first
// comes on screen it makes its library the active one, then shows the main window's frame.
class AccountScope : public QWidget {
    Q_OBJECT

public:
    AccountScope(const AppEnvironment& environment, std::optional<ProUser> user, QWidget* parent = nullptr);

    const std::optional<ProUser>& user() const { return m_user; }
    FileStore::LibraryID library() const;
    bool isOpened() const { return m_opened; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    AppEnvironment m_environment;
    std::optional<ProUser> m_user;
    bool m_opened = false;
};
