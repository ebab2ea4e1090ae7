#pragma once

#include "kit/CapsuleLabel.h"
#include "model/FileKind.h"

// The file kind as a fixed capital label in an outlined capsule, dimmed when the file is absent.
class FileBadge : public CapsuleLabel {
    Q_OBJECT

public:
    FileBadge(FileKind kind, bool present, QWidget* parent = nullptr);

    static QString label(FileKind kind);
    static Look look(FileKind kind, bool present);
    // The badge drawn without a widget: its size, and the badge in a rectangle of that size.
    static QSizeF size(FileKind kind);
    static void paint(QPainter& painter, const QRectF& rect, FileKind kind, bool present);
    void setPresent(bool present);
    Look look() const override;

private:
    FileKind m_kind;
    bool m_present;
};
