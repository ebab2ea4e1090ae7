#pragma once

#include "kit/CapsuleLabel.h"
#include "model/FileKind.h"

// The file kind as a fixed capital label in an outlined capsule, dimmed when the file is absent.
class FileBadge : public CapsuleLabel {
    Q_OBJECT

public:
    FileBadge(FileKind kind, bool present, QWidget* parent = nullptr);

    static QString label(FileKind kind);
    void setPresent(bool present);
    Look look() const override;

private:
    FileKind m_kind;
    bool m_present;
};
