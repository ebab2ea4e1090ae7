#pragma once

#include "kit/CapsuleLabel.h"
#include "model/JobStatus.h"

// The job status in capitals, in its colour, on a capsule of the same colour at 0.14.
class StatusBadge : public CapsuleLabel {
    Q_OBJECT

public:
    explicit StatusBadge(JobStatus status, QWidget* parent = nullptr);

    JobStatus status() const { return m_status; }
    void setStatus(JobStatus status);
    Look look() const override;

    static Look look(JobStatus status);
    // The badge drawn without a widget: its size, and the badge in a rectangle of that size.
    static QSizeF size(JobStatus status);
    static void paint(QPainter& painter, const QRectF& rect, JobStatus status);

private:
    JobStatus m_status;
};
