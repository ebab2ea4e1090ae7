#pragma once

#include "Record.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <unordered_map>

class ModelContext;

// The keys of one kind of list (its folded search texts and its order), kept per record for as long as the context
// lives, so that every list of that kind made again (a section shown anew, a picker opened again) reads them instead
// of folding tens of thousands of texts. A record's keys are forgotten when it changes, when a record its keys read
// changes (as the list's readers say) or when it is deleted, and are made again when next asked for.
class RecordKeyCache final : public QObject {
public:
    using Readers = std::function<void(Record& changed, const std::function<void(Record&)>& reader)>;

    struct Keys {
        QByteArray search;
        QByteArray compact;
        QByteArray sort;
        bool hasSearch = false;
        bool hasSort = false;
    };

    // The context's cache of that name, made on first use with these readers; it goes with the context.
    static RecordKeyCache& of(ModelContext& context, const QString& name, RecordType type, const Readers& readers);

    // The keys kept for the record; empty ones (hasSearch, hasSort false) for a record not yet asked about.
    Keys& keys(const Record& record) { return m_keys[&record]; }

private:
    RecordKeyCache(ModelContext& context, const QString& name, RecordType type, Readers readers);

    RecordType m_type;
    Readers m_readers;
    std::unordered_map<const Record*, Keys> m_keys;
};
