#pragma once

#include "DisplayList.h"

#include <QSizeF>

#include <functional>

// One printed page as the renderer receives it: a function that lays the page out for a page size when the page is
// drawn, so that what it reads (the branding, the date) is read at that moment.
class PageView {
public:
    using Layout = std::function<DisplayList(const QSizeF& size)>;

    explicit PageView(Layout layout) : m_layout(std::move(layout)) { }

    DisplayList layout(const QSizeF& size) const { return m_layout(size); }

private:
    Layout m_layout;
};
