#pragma once

#include "model/JobStatus.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class Job;

// A job's card in the week agenda: the whole area is one button, with the status bar along its leading edge and the
// lines of its face under each other, each wrapped between words as a wrapped label would. The card draws its lines
// itself: a busy week holds a hundred cards and more, many of them with the same lines (a service, a time, a make),
// and each text is laid out once for each width asked, whichever cards show it.
class JobCard final : public QAbstractButton {
    Q_OBJECT

public:
    // What a card shows of its job: a card is kept while its job shows the same.
    enum class Line { time, vehicle, title, client, plate };
    struct Face {
        JobStatus status = JobStatus::planned;
        QString help;
        QList<std::pair<Line, QString>> lines;
        bool operator==(const Face&) const = default;
    };
    static Face faceOf(const Job& job);

    JobCard(const std::shared_ptr<Job>& job, Face face, QWidget* parent = nullptr);

    // Whether the card shows the job as it is.
    bool shows(const std::shared_ptr<Job>& job, const Face& face) const;
    const Face& face() const { return m_face; }
    // The texts it shows, one per line of its face, in order.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A line's text as laid out, shared by the cards that show the same text on the same line.
    struct Shaped;
    static std::shared_ptr<Shaped> shaped(Line line, const QString& text);

    std::weak_ptr<Job> m_job;
    Face m_face;
    std::vector<std::pair<Line, std::shared_ptr<Shaped>>> m_texts;
};
