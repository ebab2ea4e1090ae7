#pragma once

#include "platform/Panels.h"

#include <QPointer>
#include <QWidget>

// The file panels of the window: Qt's file dialogs, window-modal over the given window and awaited without
// blocking it. A window that is gone, or that goes while its panel is open, counts as a cancel. A panel opens in
// the folder where the last confirmed one was, the first one in the user's documents folder.
class DialogPanels final : public Panels {
public:
    static inline const QString panelObjectName = QStringLiteral("filePanel");

    explicit DialogPanels(QWidget* window) : m_window(window) { }

    QCoro::Task<std::optional<QString>> save(SaveRequest request) override;
    QCoro::Task<QStringList> open(OpenRequest request) override;

private:
    QString startFolder() const;

    QPointer<QWidget> m_window;
    QString m_lastFolder;
};
