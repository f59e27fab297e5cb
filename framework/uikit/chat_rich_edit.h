// The chat and notice window: a rich-edit control the client only appends
// to, every line a chat markup string (chat_markup.h). Face pictures are
// read from "<face folder><n>.bmp", a BMP or PNG picture (picture_file.h).
// It keeps the newest lines only: past kHistoryChars characters, or past
// kHistoryBytes of heap for what the control keeps of them (a character
// of its own format costs some 250 bytes), the oldest lines go, an eighth
// of the history at a time. Each face file is read once
// while its picture is kept, and the control holds one copy of each
// picture however often it is shown.
#pragma once

#include <memory>
#include <string>

#include "platform/afx/rich_edit.h"
#include "platform/core/lru_map.h"
#include "platform/gdi/gdi_classes.h"

class CChatRichEdit : public CRichEditCtrl {
 public:
  static constexpr LONG kDefaultMaxCharHeight = 2000;  // twips
  // Some five thousand lines of chat: hundreds of hands' worth.
  static constexpr long kHistoryChars = 200000;
  // Plain chat keeps its 200,000 characters in under 4 MB.
  static constexpr size_t kHistoryBytes = size_t{12} << 20;
  // Face pictures kept as read, and the largest kept (a face is 20 x 20).
  static constexpr size_t kKeptFaces = 128;
  static constexpr long kKeptFacePixels = 128 * 128;

  virtual void SetAutoUrlDetect(BOOL detect) { SendMessage(EM_AUTOURLDETECT, WPARAM(detect)); }
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CRichEditCtrl::Create(style, rect, parent, id);
  }

  void SetFaceFolder(const std::string& folder) {
    face_folder_ = folder;
    faces_.Clear();
  }
  void SetLinksAllowed(BOOL allowed) { links_allowed_ = allowed; }
  void SetMaxCharHeight(LONG twips) { max_char_height_ = twips; }
  // 12-pixel 宋体, GB2312; once the window exists.
  void SetDefaultFont();

  // Appends one markup string and scrolls to its end.
  void AppendMarkup(const std::string& markup);
  // One face picture in place of the current selection; nothing when its
  // file is missing or does not load.
  void InsertFace(int face);

 private:
  void AppendChunk(std::string_view tag, std::string_view text);

  LONG max_char_height_ = kDefaultMaxCharHeight;
  CFont default_font_;
  std::string face_folder_;
  plat::LruMap<int, std::shared_ptr<void>> faces_{kKeptFaces};  // face number to its bitmap
  BOOL links_allowed_ = TRUE;
};
