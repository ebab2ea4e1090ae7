#pragma once

#include "DigestText.h"
#include "ShortText.h"
#include "StoredUuid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class TableRow;
class TextPool;

// A value that a row keeps whole in one binary column, written and read back by the value's own code (with the
// means of StoreBlob).
class BlobField {
public:
    virtual ~BlobField() = default;

    // The bytes to write; none writes NULL.
    virtual std::optional<QByteArray> bytes() const = 0;
    // Takes the value from a cell as it was read (empty when NULL); false when its bytes do not decode.
    virtual bool read(QByteArrayView cell, bool isNull, TextPool& pool) const = 0;
};

// The BlobField of a value, and of an optional one, for FieldVisitor::blob.
template <class V, class Write, class Read> class WholeBlob final : public BlobField {
public:
    WholeBlob(V& value, Write writer, Read reader) : m_value(value), m_write(writer), m_read(reader) { }

    std::optional<QByteArray> bytes() const override { return std::invoke(m_write, std::as_const(m_value)); }
    bool read(QByteArrayView cell, bool, TextPool& pool) const override
    {
        auto decoded = m_read(cell, pool);
        if (!decoded)
            return false;
        m_value = std::move(*decoded);
        return true;
    }

private:
    V& m_value;
    Write m_write;
    Read m_read;
};

template <class V, class Write, class Read> class OptionalBlob final : public BlobField {
public:
    OptionalBlob(std::optional<V>& value, Write writer, Read reader) : m_value(value), m_write(writer), m_read(reader)
    {
    }

    std::optional<QByteArray> bytes() const override
    {
        if (!m_value)
            return std::nullopt;
        return std::invoke(m_write, std::as_const(*m_value));
    }
    bool read(QByteArrayView cell, bool isNull, TextPool& pool) const override
    {
        if (isNull) {
            m_value.reset();
            return true;
        }
        m_value = m_read(cell, pool);
        return m_value.has_value();
    }

private:
    std::optional<V>& m_value;
    Write m_write;
    Read m_read;
};

// One pass over the stored columns of a row, in schema order. The store uses it to declare the tables, to write
// rows and to read them back; the records list their columns once, in visitFields.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // False for a visitor that only follows the links: a row need not make the values it holds in another form.
    virtual bool takesValues() const { return true; }

    virtual void field(const char* name, QString& value) = 0;
    virtual void field(const char* name, std::optional<QString>& value) = 0;
    virtual void field(const char* name, qint64& value) = 0;
    virtual void field(const char* name, std::optional<qint64>& value) = 0;
    virtual void field(const char* name, double& value) = 0;
    virtual void field(const char* name, std::optional<double>& value) = 0;
    virtual void field(const char* name, bool& value) = 0;
    virtual void field(const char* name, QDateTime& value) = 0;
    virtual void field(const char* name, std::optional<QDateTime>& value) = 0;
    virtual void field(const char* name, QMap<QString, qint64>& value) = 0;
    virtual void field(const char* name, DigestText& value) = 0; // a text column
    virtual void field(const char* name, StoredUuid& value) = 0; // a text column
    virtual void field(const char* name, ShortText& value) = 0; // a text column
    virtual void field(const char* name, const BlobField& value) = 0;

    // A structured value kept whole: write gives its bytes, read takes it back from them (nothing when they do not
    // decode).
    template <class V, class Write, class Read> void blob(const char* name, V& value, Write write, Read read)
    {
        field(name, WholeBlob<V, Write, Read>(value, write, read));
    }
    // An optional one, NULL when there is none.
    template <class V, class Write, class Read>
    void blob(const char* name, std::optional<V>& value, Write write, Read read)
    {
        field(name, OptionalBlob<V, Write, Read>(value, write, read));
    }

    // The to-one side of a link pair, stored as the row id of the linked row (0 for none). A reader finds the row of
    // that id in the target table, which always comes earlier and is so already read, and hands it to attach.
    virtual void link(
        const char* name, int targetTable, qint64 targetRowId, const std::function<void(TableRow& target)>& attach)
        = 0;
};
