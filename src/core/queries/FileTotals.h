#pragma once

#include <QObject>

#include <optional>

class ModelContext;
class Record;

// How many files a context stores and their total size, kept until a file comes, goes or changes: the sidebar and
// the dashboard both show them, and working them out reads every file of the library.
class FileTotals final : public QObject {
public:
    struct Totals {
        qsizetype count = 0;
        qint64 bytes = 0;
    };

    static Totals of(ModelContext& context);
    // The same worked out afresh, every file read.
    static Totals workOut(const ModelContext& context);

private:
    explicit FileTotals(ModelContext& context);
    void forget(Record* record);

    std::optional<Totals> m_totals;
};
