#pragma once

#include "../auth/AuthHarness.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "TestStore.h"

#include "account/Branding.h"
#include "model/ModelContext.h"
#include "shell/ContentView.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The main window over a store of its own, with the session harness around it. Its timers wait for the test: each
// requested delay is kept until the test fires it.
struct ShellHarness {
    struct Wait {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    AuthHarness h;
    FakePanels panels;
    FakeWorkspace workspace;
    std::unique_ptr<ModelContext> library;
    ModelContext* context = nullptr; // the library's
    std::unique_ptr<ContentView> view;
    QList<Wait> waits;

    // The store of the library given, the local one unless told.
    explicit ShellHarness(const LibraryID& id = LibraryID::local())
    {
        const QString folder = FileStore::libraryFolder(h.root, id);
        QDir().mkpath(folder);
        library = TestStore::open(folder, id);
        context = library.get();
        // As the scope that opens a library tells the branding.
        Branding::shared().setFolder(folder);
    }

    ~ShellHarness() { view.reset(); }

    AppServices environment(bool withUpdates = false)
    {
        AppServices environment = h.environment();
        environment.secrets = &h.f.secrets;
        environment.panels = &panels;
        environment.workspace = &workspace;
        environment.clock = &h.clock;
        if (withUpdates)
            environment.updateCheck = &h.updateCheck;
        environment.delay = [this](std::chrono::milliseconds delay, QObject* owner, std::function<void()> action) {
            waits.append({delay, owner, std::move(action)});
        };
        return environment;
    }

    ContentView& show(bool withUpdates = false)
    {
        view = std::make_unique<ContentView>(environment(withUpdates), context);
        view->resize(1300, 850);
        view->show();
        return *view;
    }

    // Runs the oldest waiting timer, as a real one would when its delay has passed and its owner still lives.
    void fireWait()
    {
        const Wait wait = waits.takeFirst();
        if (wait.context)
            wait.action();
    }
};
