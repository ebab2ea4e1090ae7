#pragma once

#include "GlobalSearch.h"
#include "LibrarySearch.h"
#include "SearchTextBlock.h"

#include <QObject>

#include <memory>
#include <optional>

class ModelContext;
class QTimer;

// The global search as a panel runs it while the user types. A query is answered at once from the folded texts that
// are ready, and answered again as the texts still being folded come in, searching only those, until every record was
// searched; nothing waits for the workers. A query that extends the last one (a letter typed at the end of a word,
// another word) looks only among that one's candidates, and, while that one's search is still going on, goes on from
// where it stopped; a change of any record makes the next search look at every record, as the library's search then
// lets go of what the session kept.
class GlobalSearchSession final : public QObject {
    Q_OBJECT

public:
    // The context must outlive the session.
    explicit GlobalSearchSession(ModelContext& context, QObject* parent = nullptr);

    void setQuery(const QString& query);
    QString query() const { return m_query; }
    const QList<GlobalSearch::Hit>& hits() const { return m_hits; }
    // Whether the hits come from every record's text, none of them being still folded.
    bool complete() const { return m_complete; }

signals:
    // The hits were worked out again: for a new query, a change of the records, or more folded texts.
    void hitsChanged();

private:
    void run();
    void search(const QStringList& tokens);
    void answered();

    ModelContext& m_context;
    QString m_query;
    QList<GlobalSearch::Hit> m_hits;
    bool m_complete = true;
    std::shared_ptr<LibrarySearch::SessionMemory> m_memory;
    QTimer* m_again;
    // Held while the hits wait for texts still to be read.
    std::optional<SearchTextBlock::Awaited> m_awaited;
};
