#include "JobCard.h"

#include "kit/Fonts.h"
#include "kit/Theme.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "queries/AgendaWeek.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int marginX = 8;
constexpr int marginY = 7;
constexpr int lineGap = 2;
// How many heights by width a line remembers besides the width it is laid out at.
constexpr size_t heightsKept = 4;

QFont fontOf(JobCard::Line line)
{
    switch (line) {
    case JobCard::Line::time:
        return Fonts::font(11, Fonts::heavy);
    case JobCard::Line::vehicle:
        return Fonts::font(12, QFont::Bold);
    case JobCard::Line::title:
    case JobCard::Line::client:
        return Fonts::font(11);
    case JobCard::Line::plate:
        return Fonts::monospaced(10, QFont::Bold);
    }
    return {};
}

QColor colourOf(JobCard::Line line)
{
    switch (line) {
    case JobCard::Line::time:
        return Theme::accent();
    case JobCard::Line::vehicle:
        return Qt::white;
    case JobCard::Line::title:
        return Theme::textSecondary();
    case JobCard::Line::client:
    case JobCard::Line::plate:
        return Theme::textMuted();
    }
    return {};
}

} // namespace

JobCard::Face JobCard::faceOf(const Job& job)
{
    Face face{job.jobStatus(), AgendaWeek::cardHelp(job), {}};
    if (const std::optional<QString> time = AgendaWeek::timeLine(job.date()))
        face.lines.append({Line::time, *time});
    const std::shared_ptr<Vehicle> vehicle = job.vehicle();
    face.lines.append({Line::vehicle, vehicle ? vehicle->displayName() : QStringLiteral("—")});
    face.lines.append({Line::title, job.title()});
    if (vehicle) {
        if (const std::shared_ptr<Client> client = vehicle->client())
            face.lines.append({Line::client, client->fullName()});
        if (!vehicle->plate().isEmpty())
            face.lines.append({Line::plate, vehicle->plate().toUpper()});
    }
    return face;
}

// Sizes as a wrapped plain-text label of the text would give them, rounded up to whole pixels as it rounds them.
struct JobCard::Shaped {
    Shaped(const QString& text, const QFont& font)
        : layout(QString(text).replace(u'\n', QChar::LineSeparator), font), leading(QFontMetricsF(font).leading()),
          margin(QFontMetricsF(font).height() / 4)
    {
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        // Otherwise the text's glyphs are dropped after each layout and shaped again at every paint and every width.
        layout.setCacheEnabled(true);
        breaks = layout.text().contains(QChar::LineSeparator);
    }

    // Breaks the text into lines at most the width wide: its widest line and the height of its lines. A text that
    // its widest glyphs' overhang aside fits on one line is not laid out again: it is drawn as laid out on one line.
    QSize boundsAt(qreal width)
    {
        if (width == laidWidth)
            return laid;
        if (!breaks && laidWidth >= 0 && laid.height() == oneLine && natural + margin <= width)
            return laid;
        laidWidth = width;
        qreal top = 0;
        natural = 0;
        layout.beginLayout();
        for (QTextLine each = layout.createLine(); each.isValid(); each = layout.createLine()) {
            each.setLineWidth(qMax<qreal>(0, width));
            if (each.lineNumber() > 0)
                top += leading;
            each.setPosition(QPointF(0, top));
            top += each.height();
            natural = qMax(natural, each.naturalTextWidth());
        }
        layout.endLayout();
        laid = QSize(qCeil(natural), qCeil(top));
        if (oneLine < 0 && layout.lineCount() == 1) {
            oneLine = laid.height();
            lineHeight = top;
        }
        return laid;
    }

    int heightAt(int width)
    {
        if (qreal(width) == laidWidth)
            return laid.height();
        const auto known = std::find_if(
            heights.begin(), heights.end(), [width](const std::pair<int, int>& each) { return each.first == width; });
        if (known != heights.end())
            return known->second;
        const int height = boundsAt(width).height();
        if (heights.size() == heightsKept)
            heights.erase(heights.begin());
        heights.emplace_back(width, height);
        return height;
    }

    // Not wider than 80 average characters, and narrower when that still takes few lines, so that a short text does
    // not ask for one long line; at least its widest word wide, and one line high.
    void measure()
    {
        if (hint.isValid())
            return;
        const QFontMetricsF metrics(layout.font());
        const int tried = qRound(metrics.averageCharWidth()) * 80;
        const qreal lineSpacing = metrics.lineSpacing();
        const QSize wide = boundsAt(QWIDGETSIZE_MAX);
        const std::vector<Piece> pieces = piecesOnOneLine();
        const auto at = [&](qreal width) { return pieces.empty() ? boundsAt(width) : wrapped(pieces, width); };
        QSize bounds = at(tried);
        if (bounds.height() < 4 * lineSpacing && bounds.width() > tried / 2)
            bounds = at(tried / 2);
        if (bounds.height() < 2 * lineSpacing && bounds.width() > tried / 4)
            bounds = at(tried / 4);
        hint = bounds;
        least = QSize(at(0).width(), std::min(wide.height(), hint.height()));
    }

    // Between two places where a line may break: where the piece begins, and where its last word ends.
    struct Piece {
        qreal begin;
        qreal end;
    };

    // The pieces of a text laid out on one line, left to right; none when that line does not give them in the order of
    // the text (a text read from right to left in part, or one with line breaks), which is then laid out at each width.
    std::vector<Piece> piecesOnOneLine()
    {
        const QString& text = layout.text();
        if (breaks || boundsAt(QWIDGETSIZE_MAX).height() != oneLine || layout.lineCount() != 1)
            return {};
        for (const QChar each : text) {
            const QChar::Direction direction = each.direction();
            if (each.isSurrogate() || direction == QChar::DirR || direction == QChar::DirAL
                || direction == QChar::DirRLE || direction == QChar::DirRLO || direction == QChar::DirRLI
                || direction == QChar::DirFSI)
                return {};
        }
        const QTextLine line = layout.lineAt(0);
        std::vector<Piece> pieces;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        qsizetype begin = 0;
        for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
            qsizetype wordEnd = end;
            while (wordEnd > begin && text.at(wordEnd - 1).isSpace())
                --wordEnd;
            pieces.push_back({line.cursorToX(int(begin)), line.cursorToX(int(wordEnd))});
            begin = end;
        }
        return pieces;
    }

    // The size of the text broken into lines at the width as a line of text breaks it, from its pieces: as many pieces
    // on a line as fit, and one that does not fit alone on its own line.
    QSize wrapped(const std::vector<Piece>& pieces, qreal width) const
    {
        qreal widest = 0;
        int lines = 0;
        for (size_t first = 0; first < pieces.size();) {
            const qreal begin = pieces[first].begin;
            qreal end = pieces[first].end;
            size_t next = first + 1;
            while (next < pieces.size() && pieces[next].end - begin <= width)
                end = pieces[next++].end;
            widest = qMax(widest, end - begin);
            ++lines;
            first = next;
        }
        lines = std::max(lines, 1);
        return QSize(qCeil(widest), qCeil(lineHeight * lines + leading * (lines - 1)));
    }

    QTextLayout layout;
    qreal leading;
    // More than the overhang of a glyph past its advance.
    qreal margin;
    bool breaks = false;
    qreal laidWidth = -1;
    QSize laid;
    qreal natural = 0;
    // The height of the text on one line, rounded up and not.
    int oneLine = -1;
    qreal lineHeight = 0;
    // Heights asked for other widths than the one laid out: a layout asks for a few, again and again.
    std::vector<std::pair<int, int>> heights;
    QSize hint;
    QSize least;
};

std::shared_ptr<JobCard::Shaped> JobCard::shaped(Line line, const QString& text)
{
    // Held by the cards that show them: a text no card shows any more is made again when one does.
    static QHash<std::pair<int, QString>, std::weak_ptr<Shaped>> known;
    static qsizetype pruneAt = 256;
    const std::pair<int, QString> key(int(line), text);
    if (std::shared_ptr<Shaped> found = known.value(key).lock())
        return found;
    if (known.size() >= pruneAt) {
        known.removeIf([](const auto& each) { return each.value().expired(); });
        pruneAt = std::max<qsizetype>(256, known.size() * 2);
    }
    auto made = std::make_shared<Shaped>(text, fontOf(line));
    known.insert(key, made);
    return made;
}

JobCard::JobCard(const std::shared_ptr<Job>& job, Face face, QWidget* parent)
    : QAbstractButton(parent), m_job(job), m_face(std::move(face))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Theme::repaintOnChange(this);
    m_texts.reserve(size_t(m_face.lines.size()));
    for (const auto& [line, text] : m_face.lines)
        m_texts.emplace_back(line, shaped(line, text));
}

bool JobCard::shows(const std::shared_ptr<Job>& job, const Face& face) const
{
    return m_job.lock() == job && m_face == face;
}

QStringList JobCard::shownLines() const
{
    QStringList lines;
    for (const auto& [line, text] : m_face.lines)
        lines.append(text);
    return lines;
}

QSize JobCard::sizeHint() const
{
    int width = 0;
    int height = 2 * marginY + lineGap * std::max(0, int(m_texts.size()) - 1);
    for (const auto& [line, text] : m_texts) {
        text->measure();
        width = std::max({width, text->hint.width(), text->least.width()});
        height += text->hint.height();
    }
    return QSize(width + 2 * marginX, height);
}

QSize JobCard::minimumSizeHint() const
{
    int width = 0;
    int height = 2 * marginY + lineGap * std::max(0, int(m_texts.size()) - 1);
    for (const auto& [line, text] : m_texts) {
        text->measure();
        width = std::max(width, text->least.width());
        height += text->least.height();
    }
    return QSize(width + 2 * marginX, height);
}

int JobCard::heightForWidth(int width) const
{
    const int inner = std::max(0, width - 2 * marginX);
    int height = 2 * marginY + lineGap * std::max(0, int(m_texts.size()) - 1);
    for (const auto& [line, text] : m_texts)
        height += text->heightAt(inner);
    return height;
}

void JobCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Theme::withOpacity(Theme::card(), 0.9));
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, 3, height()), Theme::color(m_face.status));
    painter.setClipping(false);

    const int inner = std::max(0, width() - 2 * marginX);
    int top = marginY;
    for (const auto& [line, text] : m_texts) {
        const int height = text->boundsAt(inner).height();
        painter.save();
        painter.setClipRect(QRect(marginX, top, inner, height));
        painter.setPen(colourOf(line));
        text->layout.draw(&painter, QPointF(marginX, top));
        painter.restore();
        top += height + lineGap;
    }
}
