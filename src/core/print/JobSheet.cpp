/*
 * Lays out a workshop job sheet on a single page, with French labels, from a job and the vehicle
 * and client reached through it. Drawing assembles a tree of layout nodes, measures it against the
 * page less its margins, and shortens the file list until the tree fits or no entry is left, then
 * places it into a display list. The section builders return nodes and change nothing, so the tree
 * can be rebuilt for each attempt. Job data and the shared branding are read during drawing, not
 * when the sheet is constructed.
 */
#include "JobSheet.h"

#include "PagePalette.h"
#include "WordmarkDrawing.h"

#include "account/Branding.h"
#include "model/Client.h"
#include "model/FileKindLabel.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "platform/Format.h"
#include "platform/LocaleFormat.h"

using namespace Layout;

namespace {

// Margin on all four sides: a 595 by 842 page leaves 523 by 770 for the content.
constexpr double inset = 36;
// Used twice in a file entry, as the width of the badge's frame and as the left indent of the
// digest below it, so a change moves both.
constexpr double badgeWidth = 34;

// With a stock of 150 and a tuned value of 190 in "ch" this gives "+40 ch"; 150 and 140 give "-10
// ch", and equal values give "+0 ch".
QString gainText(qint64 stock, qint64 tuned, const QString& unit)
{
    const qint64 gain = tuned - stock;
    // A loss keeps its own minus sign.
    return (gain >= 0 ? QStringLiteral("+") : QString()) + QString::number(gain) + QLatin1Char(' ') + unit;
}

} // namespace

JobSheet::JobSheet(std::shared_ptr<const Job> job, QColor ink, QColor grey, QColor line)
    : m_job(std::move(job)), m_ink(ink), m_grey(grey), m_line(line)
{
}

// The three greys are, in order, the default text colour, the colour of secondary text, and the
// colour of block borders and the signature rule.
JobSheet JobSheet::standard(std::shared_ptr<const Job> job)
{
    return JobSheet(std::move(job), PagePalette::grey(0.08), PagePalette::grey(0.45), PagePalette::grey(0.88));
}

PageView JobSheet::view() const
{
    // The callback holds its own copy of the sheet, so it can run after this object is gone. The
    // copy shares the job through its pointer instead of duplicating it.
    const JobSheet sheet = *this;
    return PageView([sheet](const QSizeF& size) { return sheet.draw(size); });
}

TextStyle JobSheet::style(double size, QFont::Weight weight, QColor color) const
{
    TextStyle result;
    result.size = size;
    result.weight = weight;
    // An invalid colour, which is what a default QColor is, stands for the ink colour; callers
    // pass one only to depart from it.
    result.color = color.isValid() ? color : m_ink;
    return result;
}

DisplayList JobSheet::draw(const QSizeF& size) const
{
    DisplayList list;
    list.size = size;
    // The white ground goes into the list ahead of the content, which has to lie on top of it.
    list.addShape(roundedRect(QRectF(QPointF(0, 0), size), 0), Qt::white);
    const QRectF inner(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    // One page always: the file list gives up entries from its end until the sheet fits.
    const qsizetype files = listedFiles().size();
    // Each attempt builds and measures a new body. With 5 files, if the bodies for 5 and 4 are too
    // tall and the one for 3 fits, three entries are printed and a line counts the other 2. At 0
    // the loop ends whatever the height, and that body is placed as it is.
    qsizetype shown = files;
    while (shown > 0 && body(shown)->measure(inner.width()).height() > inner.height())
        --shown;
    body(shown)->place(inner, list);
    return list;
}

NodePtr JobSheet::body(qsizetype shownFiles) const
{
    QList<NodePtr> children{header(), rect(PagePalette::accent(), infinity, 3),
        hstack({clientBlock(), vehicleBlock()}, 16, VAlign::top), serviceBlock()};
    // A job may have no vehicle; the stock figures then stay empty and power() prints a dash for
    // them.
    const auto vehicle = m_job->vehicle();
    const std::optional<qint64> stockHP = vehicle ? vehicle->stockHP() : std::nullopt;
    const std::optional<qint64> stockNm = vehicle ? vehicle->stockNm() : std::nullopt;
    children.append(hstack({power(QStringLiteral("Puissance"), QStringLiteral("ch"), stockHP, m_job->tunedHP()),
                               power(QStringLiteral("Couple"), QStringLiteral("Nm"), stockNm, m_job->tunedNm())},
        12, VAlign::center));
    children.append(filesBlock(shownFiles));
    if (!m_job->notes().isEmpty()) {
        TextStyle notes = style();
        // Caps the height long remarks can take, since the fitting in draw() shortens nothing but
        // the file list.
        notes.lineLimit = 8;
        children.append(block(QStringLiteral("Remarques"), {text(m_job->notes(), notes)}));
    }
    // The spacer takes up the height left over, which keeps the footer at the bottom of the sheet
    // when there is little content.
    children << spacer(0) << footer();
    return vstack(children, 18, HAlign::leading);
}

// The logo decides the left side. With one, the company name follows if it is set; without one,
// the wordmark, tagline and web address are printed and a company name is not used. footer() makes
// its choice by the same test, so the two must change together.
NodePtr JobSheet::header() const
{
    const Branding& branding = Branding::shared();
    NodePtr left;
    if (!branding.logo().isNull()) {
        QList<NodePtr> rows{image(branding.logo(), 170, 48, HAlign::leading)};
        if (branding.companyName())
            rows.append(text(*branding.companyName(), style(9, PrintFont::semibold, m_grey)));
        left = vstack(rows, 4, HAlign::leading);
    } else {
        left = vstack(
            {WordmarkDrawing::node(26, m_ink),
                text(QStringLiteral("Reprogrammation moteur sur mesure"), style(9, PrintFont::regular, m_grey)),
                text(WordmarkDrawing::webAddress, style(9, PrintFont::semibold, PagePalette::accent()))},
            2, HAlign::leading);
    }
    TextStyle title = style(14, PrintFont::black);
    title.italic = true;
    const NodePtr right
        = vstack({text(QStringLiteral("FICHE D'INTERVENTION"), title),
                     text(Format::date(m_job->date(), true), style(10, PrintFont::regular, m_grey)),
                     text(rawText(m_job->jobStatus()).toUpper(), style(8, PrintFont::heavy, PagePalette::accent()))},
            2, HAlign::trailing);
    return hstack({left, spacer(), right}, 8, VAlign::top);
}

// Takes the content by value because the title is prepended to it; the caller's list is left as it
// was. The stack is widened before the padding and border are applied, so the frame spans the
// width on offer even around short text. Empty content still gives a frame with its title.
NodePtr JobSheet::block(const QString& title, QList<NodePtr> content) const
{
    TextStyle titleStyle = style(8, PrintFont::heavy, PagePalette::accent());
    titleStyle.italic = true;
    content.prepend(text(title.toUpper(), titleStyle));
    return border(padding(fullWidth(vstack(content, 4, HAlign::leading)), 10), m_line, 1, 6);
}

NodePtr JobSheet::pair(const QString& label, const QString& value) const
{
    return hstack({text(label, style(9.5, PrintFont::regular, m_grey)), text(value, style(9.5, PrintFont::semibold))},
        4, VAlign::center);
}

// The client is found through the vehicle, so a job without a vehicle, or whose vehicle has no
// client, gets a frame with the title alone. The name is printed without a check, while the other
// details are left out when empty.
NodePtr JobSheet::clientBlock() const
{
    QList<NodePtr> rows;
    const auto vehicle = m_job->vehicle();
    const auto client = vehicle ? vehicle->client() : nullptr;
    if (client) {
        rows.append(text(client->fullName(), style(11, PrintFont::bold)));
        if (!client->company().isEmpty())
            rows.append(text(client->company(), style()));
        if (!client->fullAddress().isEmpty())
            rows.append(text(client->fullAddress(), style()));
        if (!client->phone().isEmpty())
            rows.append(text(client->phone(), style()));
        if (!client->email().isEmpty())
            rows.append(text(client->email(), style()));
        if (!client->vatNumber().isEmpty())
            rows.append(text(QStringLiteral("TVA : ") + client->vatNumber(), style()));
    }
    return block(QStringLiteral("Client"), rows);
}

NodePtr JobSheet::vehicleBlock() const
{
    QList<NodePtr> rows;
    if (const auto vehicle = m_job->vehicle()) {
        rows.append(text(vehicle->displayName(), style(11, PrintFont::bold)));
        // Absent values become empty strings here, so the one test in the loop below drops them
        // along with blank text. The year is formatted without digit grouping, unlike the mileage.
        const QList<std::pair<QString, QString>> pairs{
            {QStringLiteral("Motorisation"), vehicle->engine()},
            {QStringLiteral("Année"), vehicle->year() ? QString::number(*vehicle->year()) : QString()},
            {QStringLiteral("Plaque"), vehicle->plate().toUpper()},
            {QStringLiteral("VIN"), vehicle->vin()},
            {QStringLiteral("Calculateur"), vehicle->ecu()},
            {QStringLiteral("Kilométrage"),
                m_job->mileage() ? LocaleFormat::wholeNumber(*m_job->mileage(), LocaleFormat::Grouping::locale)
                        + QStringLiteral(" km")
                                 : QString()},
        };
        for (const auto& [label, value] : pairs)
            if (!value.isEmpty())
                rows.append(pair(label, value));
    }
    return block(QStringLiteral("Véhicule"), rows);
}

NodePtr JobSheet::serviceBlock() const
{
    // The spacer pushes the price, when there is one, to the right edge of the block.
    QList<NodePtr> first{text(m_job->title(), style(12, PrintFont::bold)), spacer()};
    if (m_job->price())
        first.append(text(Format::euro(*m_job->price()), style(14, PrintFont::black)));
    QList<NodePtr> second;
    // A lone dash counts as no value, just like an empty string.
    const auto usable = [](const QString& value) { return !value.isEmpty() && value != QStringLiteral("—"); };
    if (usable(m_job->tool()))
        second.append(pair(QStringLiteral("Outil"), m_job->tool()));
    if (usable(m_job->readMethod()))
        second.append(pair(QStringLiteral("Lecture"), m_job->readMethod()));
    // The payment state depends on a price being set: without one, neither the amount nor the
    // state is printed, whatever paid() returns.
    if (m_job->price())
        second.append(
            pair(QStringLiteral("Paiement"), m_job->paid() ? QStringLiteral("Réglé") : QStringLiteral("À régler")));
    return block(QStringLiteral("Prestation"), {hstack(first, 8, VAlign::center), hstack(second, 16, VAlign::center)});
}

NodePtr JobSheet::power(
    const QString& title, const QString& unit, std::optional<qint64> stock, std::optional<qint64> tuned) const
{
    TextStyle tunedStyle = style(20, PrintFont::black);
    tunedStyle.italic = true;
    TextStyle gainStyle = style(12, PrintFont::black, PagePalette::accent());
    gainStyle.italic = true;
    const QString dash = QStringLiteral("—");
    QList<NodePtr> figures{text(stock ? QString::number(*stock) : dash, style(14, PrintFont::bold, m_grey)),
        text(QStringLiteral("→"), style(9.5, PrintFont::regular, m_grey)),
        text(tuned ? QString::number(*tuned) : dash, tunedStyle), text(unit, style(9.5, PrintFont::regular, m_grey)),
        spacer()};
    // A gain needs both figures and a stock of at least 1. A stock of 0 and a tuned value of 150
    // print as "0 → 150" with the unit and no gain.
    if (stock && tuned && *stock >= 1)
        figures.append(text(gainText(*stock, *tuned, unit), gainStyle));
    // The figures differ in size, from 9.5 to 20, so they are lined up on their baseline instead
    // of their centres.
    const NodePtr content
        = vstack({text(title.toUpper(), style(8, PrintFont::heavy, m_grey)), hstack(figures, 6, VAlign::firstBaseline)},
            4, HAlign::leading);
    return background(padding(fullWidth(content), 10), PagePalette::grey(0.96), 6);
}

// The vehicle's files stand in only when the job has neither an original nor a modified file; a
// single file on the job is enough to keep them out. Originals come first, and as draw() cuts from
// the end, modified files are the first to go. draw() counts this list and filesBlock() prints
// from it, so both must keep using it.
QList<std::shared_ptr<TuneFile>> JobSheet::listedFiles() const
{
    QList<std::shared_ptr<TuneFile>> files = m_job->files(FileKind::original) + m_job->files(FileKind::modified);
    if (files.isEmpty())
        if (const auto vehicle = m_job->vehicle())
            files = vehicle->files(FileKind::original) + vehicle->files(FileKind::modified);
    return files;
}

NodePtr JobSheet::fileEntry(const TuneFile& file) const
{
    const QColor badgeColor = file.kind() == FileKind::modified ? PagePalette::accent() : m_grey;
    TextStyle digest = style(6.5, PrintFont::regular, m_grey);
    digest.design = PrintFont::Design::monospaced;
    // The badge sits in a frame of fixed width, so file names start at the same place whatever the
    // badge's text.
    return vstack(
        {hstack({frame(text(fileKindBadge(file.kind()), style(7, PrintFont::heavy, badgeColor)),
                     FrameStyle{.width = badgeWidth, .alignment = HAlign::leading}),
                    text(file.originalName(), style(9, PrintFont::semibold)), spacer(),
                    text(ByteCount::fileSize(file.size()), style(8, PrintFont::regular, m_grey))},
             8, VAlign::center),
            padding(text(QStringLiteral("SHA-256 ") + file.sha256(), digest), QMarginsF(badgeWidth, 0, 0, 0))},
        1, HAlign::leading);
}

NodePtr JobSheet::filesBlock(qsizetype shownFiles) const
{
    const QList<std::shared_ptr<TuneFile>> files = listedFiles();
    QList<NodePtr> rows;
    if (files.isEmpty())
        rows.append(text(QStringLiteral("Aucun fichier enregistré"), style(9.5, PrintFont::regular, m_grey)));
    // Stops at the end of the list even if shownFiles is larger.
    for (qsizetype i = 0; i < shownFiles && i < files.size(); ++i)
        rows.append(fileEntry(*files[i]));
    // With 7 files and 4 shown, this line reports 3 more. With no files at all, 0 < 0 is false and
    // only the message above appears.
    if (shownFiles < files.size())
        rows.append(text(QStringLiteral("… et %1 autres fichiers").arg(files.size() - shownFiles),
            style(9.5, PrintFont::regular, m_grey)));
    TextStyle archived = style(8, PrintFont::regular, m_grey);
    archived.italic = true;
    rows.append(padding(text(QStringLiteral("Le fichier d'origine est archivé et permet un retour à l'origine à tout "
                                            "moment."),
                            archived),
        QMarginsF(0, 2, 0, 0)));
    return block(QStringLiteral("Traçabilité des fichiers"), rows);
}

NodePtr JobSheet::footer() const
{
    const Branding& branding = Branding::shared();
    // With a logo the slogan gives way to the company name, or to empty text when none is set.
    const QString slogan = !branding.logo().isNull()
        ? branding.companyName().value_or(QString())
        : QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.");
    TextStyle sloganStyle = style(8, PrintFont::heavy, PagePalette::accent());
    sloganStyle.italic = true;
    // The gap of 30 between the label and the 180-wide rule is the room for the signature.
    return hstack(
        {vstack({text(QStringLiteral("Signature client"), style(8, PrintFont::regular, m_grey)), rect(m_line, 180, 1)},
             30, HAlign::leading),
            spacer(), text(slogan, sloganStyle)},
        8, VAlign::bottom);
}
