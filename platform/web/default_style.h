// The style every page starts from: how HTML's elements are shown before a
// page says otherwise (blocks, tables, lists, headings, links).
#pragma once

namespace web {
extern const char kDefaultStyle[];
}
