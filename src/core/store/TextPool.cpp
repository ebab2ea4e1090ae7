/*
 * Makes texts from UTF-8, giving out one shared QString for repeats while a column has few
 * distinct values.
 */
#include "TextPool.h"

namespace {

constexpr int sharedValuesPerColumn = 512;

} // namespace

QString TextPool::text(int column, std::string_view utf8)
{
    const auto make = [utf8] { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
    if (utf8.empty())
        return make();
    if (size_t(column) >= m_distinctPerColumn.size())
        m_distinctPerColumn.resize(size_t(column) + 1);
    int& distinct = m_distinctPerColumn[size_t(column)];
    // The count stops at 513; from then on even texts already in the pool are made anew for this
    // column.
    if (distinct > sharedValuesPerColumn)
        return make();
    if (const auto found = m_texts.find(utf8); found != m_texts.end())
        return found->second;
    ++distinct;
    return m_texts.emplace(std::string(utf8), make()).first->second;
}
