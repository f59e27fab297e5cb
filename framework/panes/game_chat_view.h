// CGameChatView: the chat pane. A read-only chat text control shows the
// table's conversation and system lines as markup text; below it an input
// box with a drop-down history and a face button. The user's lines and
// faces go to the server through the game channel (at most one send every
// two seconds) and are echoed; everything else in the client writes into
// the pane with WM_CHAT_APPEND.
#pragma once

#include <optional>
#include <span>

#include "framework/frame_link.h"
#include "framework/panes/game_form_view.h"
#include "framework/uikit/chat_rich_edit.h"
#include "framework/uikit/face_picker_wnd.h"
#include "framework/uikit/skin_button.h"
#include "platform/afx/controls.h"
#include "platform/core/time.h"

class CGameChatView : public CGameFormView, public CGameChatPane {
  DECLARE_DYNAMIC(CGameChatView)

 public:
  static constexpr UINT kInputId = 1;
  static constexpr UINT kFaceButtonId = 2;
  static constexpr UINT kChatTextId = 3;
  static constexpr DWORD kSendPauseMs = 2000;
  static constexpr size_t kInputBytes = 62;  // 61 bytes and the terminator
  static constexpr int kInputDropHeight = 200;
  static constexpr int kDefaultInputHeight = 20;
  static constexpr LONG kLineMaxTwips = 300;
  static constexpr LONG kNoticeMaxTwips = 3000;
  static constexpr size_t kPhraseMaxChars = 1023;
  // Colours of the lines, decimal COLORREF values in the markup.
  static constexpr COLORREF kChatColour = 0x808040;
  static constexpr COLORREF kWatcherColour = 0x2C5858;
  static constexpr COLORREF kCalledColour = 0x8000;
  static constexpr COLORREF kPlaceColour = 0xA3835C;
  static constexpr const char* kHighlightTag = "<c=255,e=b,s=300>";
  // A chat record from user 0 is the server's own line (no user has id 0):
  // it shows as a system line, "[系统]" in red and the text in green.
  static constexpr uint32_t kServerUserId = 0;
  static constexpr COLORREF kSystemTagColour = 0xFF;
  static constexpr COLORREF kSystemTextColour = 0x4B967D;
  // The chat and call notifications' records. A chat record is 128 bytes
  // whatever the body's length, and its text at most 61 characters.
  static constexpr size_t kChatRecordBytes = 128;
  static constexpr size_t kChatTextOffset = 48;
  static constexpr size_t kChatTextMaxBytes = 61;
  static constexpr size_t kCallCalledOffset = 16;

  explicit CGameChatView(UINT template_id);

  virtual void SendText();
  virtual void SendFace(int face);
  // Notices and longer texts: taller characters and links allowed for the one text.
  void AppendText(const char* markup) override;
  virtual void ShowWatcherEnter(const PlayerRecord& record);
  void ShowWatcherLeave(const PlayerRecord& record) override;
  void ShowChat(std::span<const uint8_t> record) override;
  void ShowCall(std::span<const uint8_t> record) override;
  virtual void SetMaxTextSize(LONG twips);
  virtual void SetFaceButtonBitmap(UINT icon_id);
  virtual void SetFaceFolder(const char* folder);
  virtual void LoadPhraseFile(const char* path);
  virtual void EnableLinks(BOOL enable);
  // Non-zero puts the face button right of the input box.
  virtual void Relayout(int mode);
  virtual void CreateDefaultFont();
  virtual void CreateInputCombo();
  virtual void CreateFaceButton();

  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CChatRichEdit& ChatText() { return chat_; }
  CComboBox& InputBox() { return input_; }
  CSkinButton& FaceButton() { return face_button_; }
  CFacePickerWnd& FacePicker() { return face_picker_; }

 protected:
  // The clock of the send pause; tests move it by hand.
  virtual DWORD Now() { return ::GetTickCount(); }
  // A send happened less than the pause ago.
  bool TooSoon(DWORD now) const { return last_send_ && now - *last_send_ < kSendPauseMs; }
  // Appends one markup line through WM_CHAT_APPEND.
  void AppendLine(const CString& markup);
  // "<c=...>" of the user's chat colour, or the highlight for flag 0x1000.
  CString ColourTagOf(uint32_t user);

  LRESULT OnGameReady(WPARAM, LPARAM);
  LRESULT OnChatAppend(WPARAM text, LPARAM);
  LRESULT OnChatSetInput(WPARAM text, LPARAM);
  LRESULT OnChatFace(WPARAM face, LPARAM);
  LRESULT OnChatOpenUrl(WPARAM url, LPARAM);
  LRESULT OnChatClear(WPARAM, LPARAM);
  void OnSendCommand() { SendText(); }
  void OnFaceButton();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnChatLink(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(int cx, int cy);
  // The pane's label text of a user: name[nickname].
  CString LabelOf(uint32_t user);

  std::optional<DWORD> last_send_;  // none before the first send
  int layout_mode_ = 0;
  CChatRichEdit chat_;
  CComboBox input_;
  CSkinButton face_button_;
  CFacePickerWnd face_picker_;
  CFont font_;
};
