#include "Record.h"

#include "ModelContext.h"

namespace {

// Dates live in local time whatever form they were given in, so that a record reads the same before and after
// a trip through the store (which keeps the instant).
QDateTime localForm(const QDateTime& value)
{
    return value.isValid() ? value.toLocalTime() : value;
}

} // namespace

void Record::assign(QDateTime& member, const QDateTime& value)
{
    assign<QDateTime>(member, localForm(value));
}

void Record::assign(std::optional<QDateTime>& member, const std::optional<QDateTime>& value)
{
    assign<std::optional<QDateTime>>(member, value ? std::optional(localForm(*value)) : std::nullopt);
}

void Record::markChanged()
{
    if (m_context)
        m_context->recordDidChange(*this, true);
}

void Record::notifyChanged()
{
    if (m_context)
        m_context->recordDidChange(*this, false);
}
