#pragma once

#include <QObject>

class ModelContext;

// The application-wide notice that a store was saved, whichever context saved it, explicitly or automatically.
class StoreNotifier final : public QObject {
    Q_OBJECT

public:
    static StoreNotifier& instance();

signals:
    void didSave(ModelContext* context);

private:
    StoreNotifier() = default;
};
