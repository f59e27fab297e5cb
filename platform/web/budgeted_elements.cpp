#include "platform/web/budgeted_elements.h"

#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/iterators.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace web {
namespace {

using litehtml::element;

// What a step costs, in the budget's units (layout_budget.h).
constexpr uint64_t kLayoutStep = 8;  // laying out, drawing or hit testing one element
constexpr uint64_t kStyleStep = 128;  // reading one element's style properties
constexpr uint64_t kMatchStep = 1;   // one selector tried on one element
constexpr uint64_t kVisitsPerUnit = 4;  // children or floats looked at on the way
// A child looked at while drawing: its place, visibility and stacking
// order are read, about 11 ns; positioned children are drawn by one walk
// over the children per stacking level, so a page of many levels pays
// for each walk.
constexpr uint64_t kDrawnChild = 2;
constexpr uint64_t kGridCell = 8;       // a cell of a table's grid, made and laid out: about 100 bytes

// A span attribute's value as a browser reads it: a number within the
// bounds, 1 when it is none (a row span of 0 stands: it reaches to the end).
std::string ClampedSpan(const char* value, int lowest, int highest) {
  const long span = value ? std::strtol(value, nullptr, 10) : 1;
  return std::to_string(span < lowest ? 1 : std::min<long>(span, highest));
}

// The columns a cell takes in litehtml's grid, read as litehtml reads them.
uint64_t ColumnsOf(const element& cell) {
  const int span = int(std::strtol(cell.get_attr("colspan", "1"), nullptr, 10));
  return uint64_t(std::max(span, 1));
}

bool IsTable(const element& el) {
  const litehtml::style_display display = el.get_display();
  return display == litehtml::display_table || display == litehtml::display_inline_table;
}

// litehtml's element of kind `Base`, charging `budget` for each step.
template <class Base>
class Budgeted final : public Base {
 public:
  Budgeted(const std::shared_ptr<litehtml::document>& document, LayoutBudget& budget)
      : Base(document), budget_(budget) {}

  // ---- layout ----
  int render(int x, int y, int max_width, bool second_pass) override {
    Step();
    return Base::render(x, y, max_width, second_pass);
  }
  int render_inline(const element::ptr& container, int max_width) override {
    Step();
    return Base::render_inline(container, max_width);
  }
  int place_element(const element::ptr& el, int max_width) override {
    Step();
    return Base::place_element(el, max_width);
  }
  void calc_outlines(int parent_width) override {
    Step();
    Base::calc_outlines(parent_width);
  }
  void calc_auto_margins(int parent_width) override {
    Step();
    Base::calc_auto_margins(parent_width);
  }
  void apply_vertical_align() override {
    Step(this->m_boxes.size());
    Base::apply_vertical_align();
  }
  bool fetch_positioned() override {
    StepOverChildren();
    return Base::fetch_positioned();
  }
  void render_positioned(litehtml::render_type type) override {
    Step(this->m_positioned.size());
    Base::render_positioned(type);
  }
  void get_content_size(litehtml::size& size, int max_width) override {
    Step();
    Base::get_content_size(size, max_width);
  }
  int get_base_line() override {
    Step(this->m_boxes.size());
    return Base::get_base_line();
  }
  void get_inline_boxes(litehtml::position::vector& boxes) override {
    Step(this->m_boxes.size());
    Base::get_inline_boxes(boxes);
  }
  void calc_document_size(litehtml::size& size, int x, int y) override {
    StepOverChildren();
    Base::calc_document_size(size, x, y);
  }

  // ---- floats: the block that holds them walks them all for each line ----
  int get_floats_height(litehtml::element_float which) const override {
    StepOverFloats();
    return Base::get_floats_height(which);
  }
  int get_left_floats_height() const override {
    StepOverFloats();
    return Base::get_left_floats_height();
  }
  int get_right_floats_height() const override {
    StepOverFloats();
    return Base::get_right_floats_height();
  }
  int get_line_left(int y) override {
    StepOverFloats();
    return Base::get_line_left(y);
  }
  int get_line_right(int y, int def_right) override {
    StepOverFloats();
    return Base::get_line_right(y, def_right);
  }
  void get_line_left_right(int y, int def_right, int& ln_left, int& ln_right) override {
    StepOverFloats();
    Base::get_line_left_right(y, def_right, ln_left, ln_right);
  }
  void add_float(const element::ptr& el, int x, int y) override {
    StepOverFloats();
    Base::add_float(el, x, y);
  }
  void update_floats(int dy, const element::ptr& parent) override {
    StepOverFloats();
    Base::update_floats(dy, parent);
  }
  int find_next_line_top(int top, int width, int def_right) override {
    StepOverFloats();
    return Base::find_next_line_top(top, width, def_right);
  }

  // ---- the tree as the build makes it: each child is charged as it
  // comes, so that a build is stopped at any point of it ----
  bool appendChild(const element::ptr& el) override {
    Step();
    return Base::appendChild(el);
  }

  // ---- walks over the children ----
  element::ptr get_child(int index) const override {
    Match();
    return Base::get_child(index);
  }
  size_t get_children_count() const override {
    Match();
    return Base::get_children_count();
  }
  // These three stop at the first inline child from their end: a step.
  bool is_first_child_inline(const element::ptr& el) const override {
    Step();
    return Base::is_first_child_inline(el);
  }
  bool is_last_child_inline(const element::ptr& el) override {
    Step();
    return Base::is_last_child_inline(el);
  }
  bool have_inline_child() const override {
    Step();
    return Base::have_inline_child();
  }
  bool is_nth_child(const element::ptr& el, int num, int off, bool of_type) const override {
    StepOverChildren();
    return Base::is_nth_child(el, num, off, of_type);
  }
  bool is_nth_last_child(const element::ptr& el, int num, int off, bool of_type) const override {
    StepOverChildren();
    return Base::is_nth_last_child(el, num, off, of_type);
  }
  bool is_only_child(const element::ptr& el, bool of_type) const override {
    StepOverChildren();
    return Base::is_only_child(el, of_type);
  }
  element::ptr find_adjacent_sibling(const element::ptr& el, const litehtml::css_selector& selector,
                                     bool apply_pseudo, bool* is_pseudo) override {
    StepOverChildren();
    return Base::find_adjacent_sibling(el, selector, apply_pseudo, is_pseudo);
  }
  element::ptr find_sibling(const element::ptr& el, const litehtml::css_selector& selector, bool apply_pseudo,
                            bool* is_pseudo) override {
    StepOverChildren();
    return Base::find_sibling(el, selector, apply_pseudo, is_pseudo);
  }

  // ---- style ----
  int select(const litehtml::css_selector& selector, bool apply_pseudo) override {
    Match();
    return Base::select(selector, apply_pseudo);
  }
  element::ptr find_ancestor(const litehtml::css_selector& selector, bool apply_pseudo, bool* is_pseudo) override {
    Match();
    return Base::find_ancestor(selector, apply_pseudo, is_pseudo);
  }
  void apply_stylesheet(const litehtml::css& stylesheet) override {
    Match();
    Base::apply_stylesheet(stylesheet);
  }
  void refresh_styles() override {
    budget_.Charge(kStyleStep);
    Base::refresh_styles();
  }
  void parse_styles(bool is_reparse) override {
    budget_.Charge(kStyleStep);
    Base::parse_styles(is_reparse);
  }
  bool find_styles_changes(litehtml::position::vector& redraw_boxes, int x, int y) override {
    Step();
    return Base::find_styles_changes(redraw_boxes, x, y);
  }
  void set_attr(const char* name, const char* value) override {
    Step();
    if (name && strcasecmp(name, "colspan") == 0) {
      Base::set_attr(name, ClampedSpan(value, 1, kMaxColumnSpan).c_str());
    } else if (name && strcasecmp(name, "rowspan") == 0) {
      Base::set_attr(name, ClampedSpan(value, 0, kMaxRowSpan).c_str());
    } else {
      Base::set_attr(name, value);
    }
  }
  // A table's grid holds a cell for every row and column, spans and gaps
  // included: it is paid for before litehtml builds it, by the table's
  // parent, which is ours also when the table is one litehtml made to hold
  // cells or rows that stood alone.
  void init() override {
    StepOverChildren();
    if (!this->have_parent() && IsTable(*this)) StepOverGrid(this->shared_from_this());
    for (const element::ptr& child : this->m_children) {
      if (IsTable(*child)) StepOverGrid(child);
    }
    Base::init();
  }

  // ---- drawing and hit testing ----
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    Step();
    Base::draw(hdc, x, y, clip);
  }
  void draw_background(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
    Step();
    Base::draw_background(hdc, x, y, clip);
  }
  void draw_stacking_context(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                             bool with_positioned) override {
    StepOverChildrenDrawn();
    Base::draw_stacking_context(hdc, x, y, clip, with_positioned);
  }
  void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                     int zindex) override {
    StepOverChildrenDrawn();
    Base::draw_children(hdc, x, y, clip, flag, zindex);
  }
  element::ptr get_element_by_point(int x, int y, int client_x, int client_y) override {
    Step();
    return Base::get_element_by_point(x, y, client_x, client_y);
  }
  element::ptr get_child_by_point(int x, int y, int client_x, int client_y, litehtml::draw_flag flag,
                                  int zindex) override {
    StepOverChildren();
    return Base::get_child_by_point(x, y, client_x, client_y, flag, zindex);
  }

 private:
  void Step(size_t walked = 0) const { budget_.Charge(kLayoutStep + walked / kVisitsPerUnit); }
  void Match() const { budget_.Charge(kMatchStep); }
  void StepOverChildren() const { Step(this->m_children.size()); }
  void StepOverChildrenDrawn() const { Step(this->m_children.size() * kDrawnChild * kVisitsPerUnit); }
  void StepOverFloats() const { Step(this->m_floats_left.size() + this->m_floats_right.size()); }

  // Walks `table`'s rows and cells as litehtml does when it builds the
  // grid, and charges the grid's size.
  void StepOverGrid(const element::ptr& table) const {
    litehtml::go_inside_table inside;
    litehtml::table_rows_selector rows_only;
    litehtml::table_cells_selector cells_only;
    litehtml::elements_iterator rows(table, &inside, &rows_only);
    uint64_t row_count = 0, widest = 0;
    for (element::ptr row = rows.next(false); row; row = rows.next(false)) {
      uint64_t width = 0;
      litehtml::elements_iterator cells(row, &inside, &cells_only);
      for (element::ptr cell = cells.next(); cell; cell = cells.next()) {
        Step();
        width += ColumnsOf(*cell);
      }
      ++row_count;
      widest = std::max(widest, width);
      Step();
    }
    budget_.Charge(row_count * widest * kGridCell);
  }

  LayoutBudget& budget_;  // the page's: it outlives every element of the page
};

template <class Base>
std::shared_ptr<element> Make(const std::shared_ptr<litehtml::document>& document, LayoutBudget& budget) {
  return std::make_shared<Budgeted<Base>>(document, budget);
}

bool Is(const char* tag, const char* name) { return std::strcmp(tag, name) == 0; }

}  // namespace

// The kinds litehtml would make for each tag.
std::shared_ptr<element> CreateBudgetedElement(const char* tag, const std::shared_ptr<litehtml::document>& document,
                                               LayoutBudget& budget) {
  if (!tag) return nullptr;
  if (Is(tag, "style") || Is(tag, "script")) return nullptr;  // text only, never laid out
  if (Is(tag, "div")) return Make<litehtml::el_div>(document, budget);
  if (Is(tag, "p")) return Make<litehtml::el_para>(document, budget);
  if (Is(tag, "table")) return Make<litehtml::el_table>(document, budget);
  if (Is(tag, "tr")) return Make<litehtml::el_tr>(document, budget);
  if (Is(tag, "td") || Is(tag, "th")) return Make<litehtml::el_td>(document, budget);
  if (Is(tag, "a")) return Make<litehtml::el_anchor>(document, budget);
  if (Is(tag, "img")) return Make<litehtml::el_image>(document, budget);
  if (Is(tag, "br")) return Make<litehtml::el_break>(document, budget);
  if (Is(tag, "body")) return Make<litehtml::el_body>(document, budget);
  if (Is(tag, "font")) return Make<litehtml::el_font>(document, budget);
  if (Is(tag, "link")) return Make<litehtml::el_link>(document, budget);
  if (Is(tag, "title")) return Make<litehtml::el_title>(document, budget);
  if (Is(tag, "base")) return Make<litehtml::el_base>(document, budget);
  // A list item too: litehtml's own kind for it would count its place in
  // an ordered list, which this version of litehtml draws the same either
  // way.
  return Make<litehtml::html_tag>(document, budget);
}

}  // namespace web
