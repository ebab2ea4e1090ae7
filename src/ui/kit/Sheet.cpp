/*
 * Builds a dialog as a column of header, divider and scrolling body, then takes charge of its
 * keyboard and its closing. Buttons enter the header through addButton, and widgets and form
 * sections enter the body through addToBody, unless replaceBody or setContent puts other content
 * in place. The flags and the cancel pointer that addButton sets decide what keyPressEvent clicks.
 * Accepting and rejecting both end in done(), which settles the record given to dropWhenUnchanged
 * before the dialog closes.
 */
#include "Sheet.h"

#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ReadingOrder.h"
#include "kit/ScreenFit.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"

#include "model/ModelContext.h"
#include "model/Record.h"
#include "platform/FreedMemory.h"
#include "sync/SyncTracking.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

Sheet::Sheet(QSize size, Header header, QWidget* parent) : QDialog(parent), m_title(std::move(header.title))
{
    // Also records the wanted size, by which the application-wide dialog placer knows to leave
    // this window to the filter installed here.
    ScreenFit::fixSize(this, size);
    setWindowModality(Qt::WindowModal);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("sheetHeader"));
    auto* headerRow = new QHBoxLayout(top);
    headerRow->setContentsMargins(20, 20, 20, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SectionTitle(header.section, header.symbol, top));
    m_titleLabel = KitLabel::make(QString(), Fonts::font(20, QFont::Black, true), Qt::white, top);
    m_titleLabel->setObjectName(QStringLiteral("editorTitle"));
    m_titleLabel->setWordWrap(true);
    // A title holding markup characters is shown as typed rather than read as rich text.
    m_titleLabel->setTextFormat(Qt::PlainText);
    titles->addWidget(m_titleLabel);
    if (!header.line.isEmpty()) {
        auto* line = KitLabel::make(header.line, Fonts::font(12), Theme::textSecondary(), top);
        line->setObjectName(QStringLiteral("sheetLine"));
        line->setWordWrap(true);
        titles->addWidget(line);
    }
    headerRow->addLayout(titles, 1);
    m_buttons = new QWidget(top);
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    headerRow->addWidget(m_buttons, 0, Qt::AlignVCenter);
    layout->addWidget(top);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QWidget;
    m_body = new QVBoxLayout(page);
    m_body->setContentsMargins(20, 16, 20, 20);
    m_body->setSpacing(14);
    // This stretch must stay the last item: it keeps short content at the top, and addToBody
    // counts on it.
    m_body->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    m_scroll = scroll;

    refreshTitle();
}

QString Sheet::headerTitle() const
{
    return m_titleLabel->text();
}

void Sheet::refreshTitle()
{
    const QString title = m_title ? m_title().toUpper() : QString();
    m_titleLabel->setText(title);
    m_titleLabel->setVisible(!title.isEmpty());
    setWindowTitle(title);
}

QPushButton* Sheet::addButton(const QString& text, ButtonRole role)
{
    auto* button = new QPushButton(text, m_buttons);
    // Turning this off also marks the button as the sheet's own: pressDefault accepts only a
    // default button without autoDefault.
    button->setAutoDefault(false);
    if (role == ButtonRole::primary) {
        PrimaryButtonStyle::apply(button);
        button->setDefault(true);
    } else {
        GhostButtonStyle::apply(button);
    }
    // A later cancel button takes Escape over from an earlier one.
    if (role == ButtonRole::cancel)
        m_cancel = button;
    m_buttons->layout()->addWidget(button);
    return button;
}

void Sheet::addToBody(QWidget* widget)
{
    // Inserts before the closing stretch: with two widgets and the stretch the count is 3, so the
    // new widget goes to index 2.
    m_body->insertWidget(m_body->count() - 1, widget);
}

QFormLayout* Sheet::addSection(const QString& title)
{
    auto* group = new QGroupBox(title);
    auto* rows = new QFormLayout(group);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addToBody(group);
    m_sections.append(rows);
    return rows;
}

void Sheet::replaceBody(QWidget* content)
{
    // Hidden, not deleted, so m_body and the section layouts stay valid.
    m_scroll->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
}

void Sheet::setContent(QWidget* content)
{
    // The header's widgets are kept (hidden) so that its accessors stay valid.
    for (int index = 0; index < layout()->count(); ++index) {
        // Runs before the new content is added, which would otherwise be hidden too.
        if (QWidget* part = layout()->itemAt(index)->widget())
            part->hide();
    }
    // With no cancel button, keyPressEvent passes Escape on to QDialog, which rejects.
    m_cancel = nullptr;
    static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
}

void Sheet::closeWhenRemoved(ModelContext* context, std::function<const Record*()> shown)
{
    if (!context)
        return;
    // With the sheet as the receiver, the connection ends when the sheet is destroyed. The removed
    // record is only compared by address, and reject() leads into done().
    connect(context, &ModelContext::recordRemoved, this, [this, shown = std::move(shown)](Record* removed) {
        if (removed == shown())
            reject();
    });
}

void Sheet::dropWhenUnchanged(std::shared_ptr<SyncedRecord> record, std::function<void()> deleteSent)
{
    // A record outside any context has nothing to be deleted from, so it is not kept.
    if (!record || !record->modelContext())
        return;
    // This is the state done() compares with, so the call must come before the first edit; an edit
    // undone by hand counts as no change.
    m_madeState = SyncTracking::contentState(*record);
    m_made = std::move(record);
    m_deleteSent = std::move(deleteSent);
}

void Sheet::done(int result)
{
    // Taken first: deleting the record may close this sheet again through closeWhenRemoved.
    const std::shared_ptr<SyncedRecord> made = std::exchange(m_made, nullptr);
    const std::function<void()> deleteSent = std::exchange(m_deleteSent, {});
    ModelContext* context = made ? made->modelContext() : nullptr;
    if (context && !made->isDeleted() && SyncTracking::contentState(*made) == m_madeState) {
        // A record with a synced hash but no deleteSent function is still removed, from the
        // context alone.
        if (made->syncedHash().isEmpty() || !deleteSent)
            context->remove(made);
        else
            deleteSent();
    }
    QDialog::done(result);
    static bool pending = false;
    if (pending)
        return;
    // The flag is shared by all sheets: several closed before the timer fires lead to a single
    // giveBack. The timer hangs on the application and the lambda captures nothing, so it works
    // even if the sheet is gone by then.
    pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        FreedMemory::giveBack();
    });
}

void Sheet::showEvent(QShowEvent* event)
{
    // Done at each show, so that sections added since the last one are aligned too.
    alignLabels();
    QDialog::showEvent(event);
    // A sheet that gave the keyboard to a control of its own keeps it there.
    const QWidget* focused = focusWidget();
    if (focused && focused != this && ReadingOrder::stops(this).contains(focused))
        return;
    if (QWidget* first = ReadingOrder::firstField(this))
        ReadingOrder::focus(first, true);
}

// Each form layout sizes its own label column; the widest label of the sheet sets them all.
void Sheet::alignLabels()
{
    QList<QWidget*> labels;
    int widest = 0;
    for (QFormLayout* section : std::as_const(m_sections)) {
        for (int row = 0; row < section->rowCount(); ++row) {
            QLayoutItem* item = section->itemAt(row, QFormLayout::LabelRole);
            if (!item || !item->widget())
                continue;
            // The minimum set at an earlier show is dropped before measuring, so it cannot hold
            // the column wide. Labels of 60, 85 and 110 all end with a minimum of 110.
            item->widget()->setMinimumWidth(0);
            widest = std::max(widest, item->widget()->sizeHint().width());
            labels.append(item->widget());
        }
    }
    for (QWidget* label : std::as_const(labels))
        label->setMinimumWidth(widest);
}

void Sheet::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter of the keypad carries the keypad modifier, which is masked out; Return with Shift
    // or Ctrl goes on to the code below.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        pressDefault();
        // Returns even when nothing was pressed, since QDialog's own handling could click a
        // default button of the body.
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancel) {
        // A disabled cancel button still uses up Escape, so the sheet stays open.
        if (m_cancel->isEnabled())
            m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The sheet's own default button is made so on purpose, never default by itself; a body's button that Qt made
// default when it held the keyboard does not count.
void Sheet::pressDefault()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // findChildren also reaches into dialogs owned by this sheet; the window check leaves
        // their buttons out.
        if (button->window() == this && button->isDefault() && !button->autoDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            // The search ends at the default button even when it is disabled, and Return then does
            // nothing.
            return;
        }
    }
}

bool Sheet::focusNextPrevChild(bool next)
{
    QWidget* target = ReadingOrder::next(this, QApplication::focusWidget(), next);
    // Without a target in reading order, Qt's own focus chain decides.
    if (!target)
        return QDialog::focusNextPrevChild(next);
    ReadingOrder::focus(target, next);
    return true;
}

void Sheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
