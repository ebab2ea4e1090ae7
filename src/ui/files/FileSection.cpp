/*
 * Builds the rows of files for a job or vehicle out of the views the window supplies. `add` asks
 * the factories in `EmbeddedViews` for their widgets and appends them to the caller's column,
 * skipping a factory that is not set. The original and modified zones go into a `ZonePair`, which
 * does the work of a layout by hand: one width test, `sideBySide`, decides both the height it
 * reports and where `place` puts the zones, so the two cannot disagree.
 */
#include "FileSection.h"

#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a zone needs beyond its least width for its file names and detail lines to be read side by side with the other.
constexpr int readableExtra = 100;
constexpr int zoneSpacing = 12;

// The height a zone needs at this width: its height for width if it has one, else its size hint,
// and never less than either of its minimums.
int heightAt(const QWidget* widget, int width)
{
    const int own = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::max({own, widget->minimumHeight(), widget->minimumSizeHint().height()});
}

// The stock read and the tuned file side by side with the arrow between them while each has the room to be read,
// otherwise one under the other. Placed by hand: a layout's direction cannot follow the width it is given.
class ZonePair final : public QWidget {
public:
    ZonePair(QWidget* first, QWidget* second, bool sameHeight) : m_first(first), m_second(second), m_same(sameHeight)
    {
        setObjectName(QStringLiteral("fileZones"));
        first->setParent(this);
        m_arrow = new SymbolView(QStringLiteral("arrow.right"), Theme::accent, 18, this);
        m_arrow->setObjectName(QStringLiteral("filesArrow"));
        second->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Both halves must offer the neediest zone its least width plus `readableExtra`. With least
    // widths of 200 and 240 and an arrow 20 wide, a half needs 340, so the pair goes side by side
    // from 340 * 2 + 20 + 2 * 12 = 724.
    bool sideBySide(int width) const
    {
        return zoneWidth(width) >= std::max(comfortable(m_first), comfortable(m_second));
    }

    QSize minimumSizeHint() const override
    {
        // The wider zone alone sets the least width, because the pair can stack. At that width it
        // does stack, so the height returned is that of both zones and the gap.
        const int width = std::max({0, least(m_first), least(m_second)});
        return {width, heightForWidth(width)};
    }

    QSize sizeHint() const override
    {
        const int width = std::max(0, m_first->sizeHint().width()) + arrowWidth()
            + std::max(0, m_second->sizeHint().width()) + 2 * zoneSpacing;
        return {width, heightForWidth(width)};
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        if (!sideBySide(width))
            return heightAt(m_first, width) + zoneSpacing + heightAt(m_second, width);
        return std::max(heightAt(m_first, zoneWidth(width)), heightAt(m_second, zoneWidth(width)));
    }

protected:
    bool event(QEvent* event) override
    {
        // A zone's content changed: its height may have.
        if (event->type() == QEvent::LayoutRequest) {
            // The parent layout has to ask for the height again. Placing the zones at once covers
            // the case where the pair keeps its size and so gets no resize event.
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        place();
        QWidget::resizeEvent(event);
    }

private:
    static int least(const QWidget* zone) { return zone->minimumSizeHint().expandedTo(zone->minimumSize()).width(); }
    static int comfortable(const QWidget* zone) { return std::max(0, least(zone)) + readableExtra; }
    int arrowWidth() const { return m_arrow->sizeHint().width(); }
    int zoneWidth(int width) const { return (width - arrowWidth() - 2 * zoneSpacing) / 2; }

    void place()
    {
        const int width = this->width();
        const bool side = sideBySide(width);
        m_arrow->setVisible(side);
        if (!side) {
            const int first = heightAt(m_first, width);
            m_first->setGeometry(0, 0, width, first);
            m_second->setGeometry(0, first + zoneSpacing, width, heightAt(m_second, width));
            return;
        }
        const int each = zoneWidth(width);
        // With `m_same` both zones fill the pair's height, which the parent layout may have made
        // larger than either needs.
        const auto heightOf = [this, each](const QWidget* zone) { return m_same ? height() : heightAt(zone, each); };
        m_first->setGeometry(0, 0, each, heightOf(m_first));
        m_arrow->setGeometry(each + zoneSpacing, 40, arrowWidth(), m_arrow->sizeHint().height());
        // The second zone takes what is left, so the pixel lost when halving an odd width goes to
        // it: at 725 with an arrow of 20, the first zone is 340 wide and the second 341.
        const int secondLeft = each + 2 * zoneSpacing + arrowWidth();
        m_second->setGeometry(secondLeft, 0, width - secondLeft, heightOf(m_second));
    }

    QWidget* m_first;
    QWidget* m_second;
    QWidget* m_arrow;
    bool m_same;
};

} // namespace

namespace FileSection {

bool available(const EmbeddedViews& views)
{
    return views.fileZone || views.knownFileBanner || views.compareBar;
}

void add(QVBoxLayout& column, const EmbeddedViews& views, const FileOwner& owner, Options options)
{
    if (views.fileZone) {
        QWidget* original = views.fileZone(owner, FileKind::original);
        QWidget* modified = views.fileZone(owner, FileKind::modified);
        column.addWidget(new ZonePair(original, modified, options.sameHeight));
    }
    if (views.knownFileBanner)
        column.addWidget(views.knownFileBanner(owner));
    if (views.compareBar)
        column.addWidget(views.compareBar(owner));
    if (views.fileZone && options.otherFiles)
        column.addWidget(views.fileZone(owner, FileKind::other));
}

} // namespace FileSection
