// The chat pane's grid of faces: every face bitmap of the face folder as a
// flat button with its remark as tooltip, ten to a row, inside the dark
// one-pixel edge of a drop-down; a click hides the grid and sends the
// face's number to the owner (WM_CHAT_FACE).
#pragma once

#include <memory>
#include <vector>

#include "framework/uikit/skin_button.h"
#include "platform/afx/controls.h"
#include "platform/core/cstring.h"

constexpr UINT WM_CHAT_FACE = 0x81CA;

class CFacePickerWnd : public CWnd {
 public:
  static constexpr int kMaxFaces = 256;  // the buttons the grid has
  static constexpr int kFacesPerRow = 10;
  static constexpr int kCell = 24;
  static constexpr int kWidth = 240;
  static constexpr int kFaceSize = 20;
  static constexpr int kFrame = 1;  // the edge round the grid, as a drop-down list has

  CFacePickerWnd();
  ~CFacePickerWnd() override;

  void SetOwner(CWnd* owner) { owner_ = owner ? owner->m_hWnd : nullptr; }
  // Ends in a separator.
  void SetFaceFolder(LPCSTR folder) { folder_ = folder ? folder : ""; }
  // The grid's size.
  void GetSize(int& width, int& height) const;
  // The window's: the grid and its edge.
  SIZE GetWindowSize() const;
  int GetFaceCount() const { return face_count_; }
  // The button of face `index` (in the order loaded); null past the count.
  CSkinButton* GetFaceButton(int index) const;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnKillFocus(CWnd* next);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnFace(UINT id);
  DECLARE_MESSAGE_MAP()

  void LoadFaces();
  // Takes `bitmap` (deleted here); false when its button cannot be made.
  bool AddFace(int index, int face, HBITMAP bitmap);

 private:
  HWND owner_ = nullptr;
  CString folder_;
  CImageList images_;
  int face_count_ = 0;
  std::vector<std::unique_ptr<CSkinButton>> buttons_;
};
