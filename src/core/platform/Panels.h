#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The system's file panels, behind an interface so that services ask the user for paths the same way in the
// application (file dialogs of the window) and in tests (answers given in advance). A panel is awaited: the window
// keeps running while it is open.
class Panels {
public:
    // The kinds of file a panel offers. A save panel with a type adds its extension to a name typed without one.
    enum class FileType { images, pdf, xml, zip, csv };

    // "PDF (*.pdf)" and the like, as the panel's type list shows it.
    static QString nameFilter(FileType type);
    // The extension a save panel adds, without the dot: "pdf", "xml"…
    static QString defaultSuffix(FileType type);
    // Whether a path's extension is one of the type's, case aside.
    static bool matches(FileType type, const QString& path);

    // A save panel.
    struct SaveRequest {
        QString suggestedName; // what the name field holds at first
        QString confirmLabel;
        QList<FileType> fileTypes = {}; // offered types, the first chosen at first; empty for any file
        friend bool operator==(const SaveRequest&, const SaveRequest&) = default;
    };

    // An open panel, for files or for folders.
    struct OpenRequest {
        QString confirmLabel;
        QString message; // shown above the list; empty for none
        bool chooseFolders = false; // folders only, no files; else files only
        bool allowsMultiple = false;
        bool canCreateFolders = false;
        QList<FileType> fileTypes = {}; // files shown; empty for any file
        friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
    };

    virtual ~Panels() = default;

    // The chosen path, or nothing when the user cancels.
    virtual QCoro::Task<std::optional<QString>> save(SaveRequest request) = 0;
    // The chosen paths in the panel's order; empty when the user cancels.
    virtual QCoro::Task<QStringList> open(OpenRequest request) = 0;
};
