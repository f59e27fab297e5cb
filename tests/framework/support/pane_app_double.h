// An application double for the pane tests: the framework double on the
// panes' interface, registered as the current application, with a record
// of what the panes asked of it.
#pragma once

#include <string>
#include <vector>

#include "framework/panes/pane_app.h"
#include "framework/support/fake_app.h"
#include "platform/afx/controls.h"
#include "platform/afx/win_app.h"

namespace fw_test {

class PaneTestApp : public CWinApp, public FakeAppOn<CGamePaneApp> {
 public:
  CGameChannel* GetChannel() override { return channel; }
  void OpenUrl(const char* url) override { urls.emplace_back(url); }
  CString GetHallDir() override { return hall_dir.c_str(); }
  CImageList* GetPortraitList(bool small) override { return small ? &small_portraits : &big_portraits; }
  int IsSmallScreen() override { return small_screen; }
  void SkinPaneHiding(HWND pane) override { hidden_panes.push_back(pane); }
  void StartNoticeDownload() override { ++notice_downloads; }

  CGameChannel* channel = nullptr;
  std::vector<std::string> urls;
  std::string hall_dir = "/hall/";
  CImageList big_portraits;
  CImageList small_portraits;
  int small_screen = 0;
  std::vector<HWND> hidden_panes;
  int notice_downloads = 0;
};

}  // namespace fw_test
