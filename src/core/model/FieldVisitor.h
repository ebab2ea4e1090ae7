#pragma once

#include "DigestText.h"
#include "DocumentLine.h"
#include "PartyInfo.h"
#include "Record.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// One pass over the stored columns of a record, in schema order. The store uses it to declare the tables, to
// write rows and to read them back; the records list their columns once, in visitFields.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void field(const char* name, QString& value) = 0;
    virtual void field(const char* name, std::optional<QString>& value) = 0;
    virtual void field(const char* name, qint64& value) = 0;
    virtual void field(const char* name, std::optional<qint64>& value) = 0;
    virtual void field(const char* name, double& value) = 0;
    virtual void field(const char* name, std::optional<double>& value) = 0;
    virtual void field(const char* name, bool& value) = 0;
    virtual void field(const char* name, QDateTime& value) = 0;
    virtual void field(const char* name, std::optional<QDateTime>& value) = 0;
    virtual void field(const char* name, QList<DocumentLine>& value) = 0;
    virtual void field(const char* name, PartyInfo& value) = 0;
    virtual void field(const char* name, std::optional<PartyInfo>& value) = 0;
    virtual void field(const char* name, QMap<QString, qint64>& value) = 0;
    virtual void field(const char* name, DigestText& value) = 0; // a text column

    // The to-one side of a link pair, stored as the row id of the linked record (0 for none). A reader finds the
    // record of that id, which is always of an earlier type and so already read, and hands it to attach.
    virtual void link(
        const char* name, RecordType targetType, qint64 targetRowId, const std::function<void(Record& target)>& attach)
        = 0;
};
