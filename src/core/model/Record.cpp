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
    const QDateTime local = localForm(value);
    if (member == local && member.isValid() == local.isValid())
        return;
    member = local;
    markChanged();
}

void Record::assign(std::optional<QDateTime>& member, const std::optional<QDateTime>& value)
{
    const std::optional<QDateTime> local = value ? std::optional(localForm(*value)) : std::nullopt;
    if (member.has_value() == local.has_value()
        && (!member || (*member == *local && member->isValid() == local->isValid())))
        return;
    member = local;
    markChanged();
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
