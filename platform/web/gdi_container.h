// The document container litehtml lays pages out and draws them through:
// fonts and text through our GDI and FreeType, boxes, borders and pictures
// with GDI calls on the device context it is given. Text arrives as UTF-8
// and is drawn as UTF-32; face names go to the font layer as GBK. Pictures
// and style sheets come only from what was fetched ahead for the page
// (page_resources.h): nothing is fetched while a page is laid out. A page
// gets at most kMaxPageFonts fonts of its own; it shares them beyond that.
// The page's elements are made budgeted (budgeted_elements.h), and what
// litehtml asks of the container (measuring and drawing text, boxes and
// pictures) is charged to the same budget.
#pragma once

#include <litehtml/litehtml.h>
#include <litehtml/url.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/web/layout_budget.h"
#include "platform/web/page_image.h"
#include "platform/web/page_resources.h"

namespace web {

class GdiContainer final : public litehtml::document_container {
 public:
  // Fonts of one page: each costs the font layer a face and its glyphs.
  static constexpr size_t kMaxPageFonts = 32;

  // A page's clicks kept until they are taken.
  static constexpr size_t kMaxClickedLinks = 4;

  explicit GdiContainer(LayoutBudget& budget);
  ~GdiContainer();
  GdiContainer(const GdiContainer&) = delete;
  GdiContainer& operator=(const GdiContainer&) = delete;

  void SetClientSize(int width, int height);
  void SetBaseUrl(const std::string& url) { base_url_ = url; }
  // The pictures and style sheets of the page about to be laid out.
  void SetResources(PageResources resources);
  const std::string& BaseUrl() const { return base_url_; }
  const std::string& Caption() const { return caption_; }
  // The links clicked since the last call (the addresses as written, not
  // yet resolved).
  std::vector<std::string> TakeClickedLinks() { return std::move(clicked_); }
  // The address `href` names, seen from the page's base address.
  std::string Resolve(const std::string& href) const;
  // Around a document's draw: the context that set_clip narrows.
  void BeginDraw(HDC dc);
  void EndDraw();

  // ---- litehtml::document_container ----
  litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* metrics) override;
  void delete_font(litehtml::uint_ptr font) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

 private:
  // A font of the font layer, shared by the page's fonts past kMaxPageFonts.
  struct Face {
    ~Face();
    HFONT handle = nullptr;
    TEXTMETRIC metrics{};
  };
  struct Font {
    std::shared_ptr<Face> face;
    bool underline = false;
    bool strike = false;
  };
  // A picture of the page, as a bitmap in a memory context of its own: it
  // is drawn from there as often as the page needs, without a copy.
  struct Picture {
    explicit Picture(const PageImage& image);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    int width = 0;
    int height = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
  };

  // What drawing `letters` of text at `pos` costs the budget beyond measuring them.
  static uint64_t RenderCost(HDC dc, const Font* font, size_t letters, const litehtml::position& pos);
  const Picture* PictureFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl);
  static void DrawPicture(HDC dc, const Picture& picture, int64_t x, int64_t y, int64_t width, int64_t height);

  LayoutBudget& budget_;  // the page's: it outlives the container's calls
  std::vector<std::string> clicked_;
  HDC measure_dc_ = nullptr;
  int client_width_ = 0;
  int client_height_ = 0;
  std::string base_url_;
  std::string caption_;
  std::map<std::string, std::string> style_sheets_;  // by absolute address
  std::map<std::string, std::unique_ptr<Picture>> pictures_;
  std::vector<std::weak_ptr<Face>> faces_;
  HDC drawing_dc_ = nullptr;
  std::vector<int> clip_levels_;  // SaveDC levels of the open set_clip calls
};

}  // namespace web
