#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ModelContext;
class Record;
class QLabel;
class QPushButton;
class QStackedWidget;

// A section's detail area as a stack of pages: a client, then one of its vehicles, then a job. A bar above the
// page holds the back control (named after the page below, shown from the second page on), the shown page's title
// and its own actions. A page that shows a record leaves the stack, with every page above it, as soon as the
// record is deleted from the context.
class PageStack : public QWidget {
    Q_OBJECT

public:
    struct Page {
        QWidget* widget = nullptr;
        QString title;
        // The record the page shows; none for a page of no single record.
        std::shared_ptr<Record> record = {};
        // The page's actions, shown in the bar while the page is on top.
        QList<QWidget*> actions = {};
        // The title read again from the record after each change to the context, so that the bar and the back
        // control follow a renamed record; none for a title that stays.
        std::function<QString()> followTitle = {};
    };

    // The context must outlive the stack; none when no page shows a stored record.
    explicit PageStack(ModelContext* context, QWidget* parent = nullptr);

    // Shows the page above those there; the stack owns it from now on.
    void push(const Page& page);
    // A navigation request: the record's page when the stack already holds it (the pages above it leave),
    // otherwise the page alone.
    void open(const Page& page);
    // Leaves the shown page for the one below; nothing on the first page.
    void back();
    // Leaves every page above the first.
    void backToFirst();
    // Empties the stack.
    void clear();
    // Renames a page of the stack (its record was renamed); the bar follows.
    void setTitle(QWidget* page, const QString& title);
    // The page now shows another record: it leaves with that one, and its title is read again.
    void setRecord(QWidget* page, const std::shared_ptr<Record>& record);

    // The widget a page lives in: a page made there from the start is not styled again when pushed.
    QWidget* pageParent() const;
    int depth() const { return int(m_entries.size()); }
    QWidget* currentPage() const;
    std::shared_ptr<Record> currentRecord() const;
    QPushButton* backButton() const { return m_back; }
    QString title() const;

signals:
    void currentChanged();

private:
    struct Entry {
        QPointer<QWidget> widget;
        QPointer<QWidget> toolbar;
        QString title;
        std::weak_ptr<Record> record;
        std::function<QString()> followTitle;
    };

    void popTo(int depth);
    void followTitles();
    void refreshBar();

    QList<Entry> m_entries;
    QPushButton* m_back;
    QLabel* m_title;
    QStackedWidget* m_toolbars;
    QStackedWidget* m_pages;
};
