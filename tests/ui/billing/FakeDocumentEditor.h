#pragma once

#include "environment/ScreenActions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BillingDocument;

// Stands in for the document editor in the tests of its hosts: each editor made is counted, and the callbacks the
// host gave the last one are kept so that a test can play the editor opening another document or deleting its
// draft.
struct FakeDocumentEditor {
    int made = 0;
    std::shared_ptr<BillingDocument> document;
    std::function<void(const std::shared_ptr<BillingDocument>&)> onOpen;
    std::function<void()> onDeleted;
    QPointer<QWidget> widget;

    ScreenActions::DocumentEditor factory()
    {
        return [this](const std::shared_ptr<BillingDocument>& shown,
                   std::function<void(const std::shared_ptr<BillingDocument>&)> open, std::function<void()> deleted,
                   QWidget* place) {
            ++made;
            document = shown;
            onOpen = std::move(open);
            onDeleted = std::move(deleted);
            auto* editor = new QWidget(place);
            editor->setObjectName(QStringLiteral("fakeEditor"));
            widget = editor;
            return editor;
        };
    }
};
