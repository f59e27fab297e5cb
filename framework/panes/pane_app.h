// What the panes need of the application object beyond the framework's
// services. The application class implements it; a pane finds it through
// the current-application pointer.
#pragma once

#include "framework/app_services.h"
#include "platform/core/cstring.h"
#include "platform/win/messages.h"

class CGameChannel;
class CImageList;

class CGamePaneApp : public CGameAppServices {
 public:
  // The game channel; null while there is none.
  virtual CGameChannel* GetChannel() = 0;
  // Opens a web page in the browser.
  virtual void OpenUrl(const char* url) = 0;
  // The hall's folder, with its trailing backslash.
  virtual CString GetHallDir() = 0;
  // The players' portraits, 32 x 32 (small false) or 16 x 16, filled in
  // player order.
  virtual CImageList* GetPortraitList(bool small) = 0;
  // 1 on a screen at most 800 pixels wide.
  virtual int IsSmallScreen() = 0;
  // Tells the skin library that a pane is about to be hidden.
  virtual void SkinPaneHiding(HWND pane) = 0;
  // The main frame's notice download (the chat pane starts the first one).
  virtual void StartNoticeDownload() = 0;
};

// The current application as the panes see it; null when there is none or
// it is not a game application.
CGamePaneApp* GetPaneApp();
