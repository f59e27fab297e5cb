/*
 * Turns chat markup into formatted text and pictures at the end of a rich-edit control.
 * AppendMarkup splits the string, hands the chunks in order to AppendChunk, then trims the history
 * and scrolls down. AppendChunk builds a complete character format for each chunk, so nothing
 * carries over from the chunk before, and calls InsertFace where the tag names a picture.
 * InsertFace looks in faces_ before it reads a file.
 */
#include "framework/uikit/chat_rich_edit.h"

#include <algorithm>
#include <cstring>

#include "framework/uikit/chat_markup.h"
#include "platform/core/files.h"
#include "platform/gdi/picture_file.h"

namespace {

constexpr BYTE kGb2312Charset = 134;
constexpr DWORD kChunkFormatMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK | CFM_FACE | CFM_COLOR | CFM_SIZE | CFM_CHARSET;
constexpr DWORD kChunkEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK;

void CopyFaceName(char (&to)[LF_FACESIZE], std::string_view name) {
  // Longer names are cut to 31 bytes, which leaves room for the end mark.
  size_t n = std::min(name.size(), size_t{LF_FACESIZE - 1});
  std::memcpy(to, name.data(), n);
  to[n] = '\0';
}

}  // namespace

void CChatRichEdit::SetDefaultFont() {
  LOGFONT font{};
  // A negative height asks for characters 12 pixels high, not for a line cell of 12.
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = kGb2312Charset;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 2;
  CopyFaceName(font.lfFaceName, "宋体");
  default_font_.DeleteObject();
  default_font_.CreateFontIndirect(&font);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(default_font_.m_hObject), TRUE);
}

void CChatRichEdit::AppendMarkup(const std::string& markup) {
  for (const auto& chunk : uikit::SplitChatMarkup(markup)) AppendChunk(chunk.tag, chunk.text);
  if (GetTextLength() > kHistoryChars || GetKeptBytes() > kHistoryBytes) {
    // Trimming aims at seven eighths of both limits, 175,000 characters for the text, so that a
    // full history is not trimmed again on the very next line.
    DropOldestLines(kHistoryChars - kHistoryChars / 8, kHistoryBytes - kHistoryBytes / 8);
  }
  // Only the NT family runs here, which scrolls to the bottom.
  SendMessage(WM_VSCROLL, SB_BOTTOM);
}

void CChatRichEdit::AppendChunk(std::string_view tag, std::string_view text) {
  if (tag.empty() && text.empty()) return;
  CHARFORMAT format;
  GetDefaultCharFormat(format);
  format.dwMask = kChunkFormatMask;
  // With CFE_AUTOCOLOR left set, the control would ignore crTextColor.
  format.dwEffects &= ~(kChunkEffects | CFE_AUTOCOLOR);
  format.bCharSet = kGb2312Charset;
  if (!tag.empty()) {
    // A size above max_char_height_ is capped: with the default limit "s=5000" gives 2000 twips,
    // while "s=300" stays 300, which is 15 points. Text without a tag skips this block and keeps
    // the control's default face, size and colour.
    uikit::ChatTagFormat parsed = uikit::ParseChatTag(tag, max_char_height_, links_allowed_ == TRUE);
    format.yHeight = parsed.twips;
    format.crTextColor = parsed.colour;
    CopyFaceName(format.szFaceName, parsed.face);
    if (parsed.bold) format.dwEffects |= CFE_BOLD;
    if (parsed.italic) format.dwEffects |= CFE_ITALIC;
    if (parsed.underline) format.dwEffects |= CFE_UNDERLINE;
    if (parsed.link) format.dwEffects |= CFE_LINK;
    if (parsed.face_picture) InsertFace(*parsed.face_picture);
  }
  // Measured after the picture and before the text: it is first the insertion point, then the
  // start of the range that gets the format.
  long end = GetTextLength();
  SetSel(end, end);
  // The view is a slice of the markup without an end mark of its own, hence the copy.
  ReplaceSel(std::string(text).c_str());
  SetSel(end, GetTextLength());
  SetSelectionCharFormat(format);
  HideSelection(TRUE, FALSE);
}

void CChatRichEdit::InsertFace(int face) {
  if (face < 0) return;
  if (const std::shared_ptr<void>* kept = faces_.Find(face)) {
    InsertPicture(static_cast<HBITMAP>(kept->get()));
    return;
  }
  // A program path: the folder is the hall's, written the Windows way.
  std::string path = face_folder_ + std::to_string(face) + ".bmp";
  const DWORD attributes = ::GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  std::shared_ptr<void> bitmap(LoadPictureFile(path), [](void* b) { DeleteObject(b); });
  if (!bitmap.get()) return;
  InsertPicture(static_cast<HBITMAP>(bitmap.get()));  // the control keeps its own copy
  BITMAP info{};
  // Only small pictures are kept: 20 x 20 is 400 pixels against a limit of 16,384, while one of
  // 200 x 100 is shown but read again next time.
  if (GetObject(bitmap.get(), sizeof info, &info) && long(info.bmWidth) * info.bmHeight <= kKeptFacePixels) {
    faces_.Put(face, std::move(bitmap));
  }
}
