// A page's elements as litehtml makes them (a table is litehtml's table, a
// cell its cell), each charging a LayoutBudget for every step litehtml
// takes through it: taking its children, laying out, matching style,
// drawing, hit testing. A step that walks something (a parent's children,
// a block's floats, a table's grid) is weighted by what it walks. Cells
// span at most as many columns and rows as browsers allow.
//
// What litehtml still makes for itself holds no layout that can grow: text,
// style and script elements, the boxes it adds to complete tables, and
// ::before and ::after; each sits among elements of ours, which charge
// the work around it.
#pragma once

#include <litehtml/litehtml.h>

#include <memory>

#include "platform/web/layout_budget.h"

namespace web {

// Browsers' bounds on a cell's spans.
constexpr int kMaxColumnSpan = 1000;
constexpr int kMaxRowSpan = 65534;

// The element for `tag`, or null where litehtml makes its own.
std::shared_ptr<litehtml::element> CreateBudgetedElement(const char* tag,
                                                         const std::shared_ptr<litehtml::document>& document,
                                                         LayoutBudget& budget);

}  // namespace web
