/*
 * Passes on the held error's own text, the store's once the billing and API ones are ruled out.
 */
#include "ValidationError.h"

QString ValidationError::message() const
{
    if (const auto* error = billing())
        return error->message();
    if (const auto* error = api())
        return error->description();
    return std::get<StoreError>(m_error).message();
}
