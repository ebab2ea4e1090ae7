#include "LeadingColumn.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace LeadingColumn {

void install(QScrollArea* scroll, QWidget* content, int maxWidth)
{
    const int scrolled = scroll->verticalScrollBar()->value();
    content->setMaximumWidth(maxWidth);
    auto* holder = new QWidget;
    auto* leading = new QHBoxLayout(holder);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->addWidget(content, 1);
    leading->addStretch(0);
    delete scroll->takeWidget();
    scroll->setWidget(holder);
    scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace LeadingColumn
