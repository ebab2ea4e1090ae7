#pragma once

#include <QWidget>

#include <memory>

class Job;
class QPainter;

// The one-line summary of a job: its date block, the vehicle and client (when asked) above the job's title, the
// stock read and tuned file badges, the price and the status. The same painting serves the row widget of short
// lists and the delegate of the long job list, so both read alike. The whole row answers clicks.
class JobRow : public QWidget {
    Q_OBJECT

public:
    // Row heights with and without the vehicle lines.
    static constexpr int heightWithVehicle = 56;
    static constexpr int heightWithoutVehicle = 44;

    JobRow(std::shared_ptr<Job> job, bool showVehicle, QWidget* parent = nullptr);

    const std::shared_ptr<Job>& job() const { return m_job; }
    bool showVehicle() const { return m_showVehicle; }
    void setShowVehicle(bool showVehicle);

    static int rowHeight(bool showVehicle) { return showVehicle ? heightWithVehicle : heightWithoutVehicle; }
    // Paints the row in the rectangle.
    static void paint(QPainter& painter, const QRect& rect, const Job& job, bool showVehicle);
    // The help of the point in a row painted in that rectangle ("Payé" or "À payer" over the price), else empty.
    static QString helpAt(const QRect& rect, const Job& job, bool showVehicle, const QPoint& point);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Job> m_job;
    bool m_showVehicle;
};
