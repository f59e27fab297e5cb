// Web pages inside the panes: CFixHtmlView adds navigation with a request
// body; CHtmlCtrl is the web view used as a child control that takes the
// place of a static of the pane's dialog, and turns "app:" addresses into
// commands for the pane instead of loading them. CInterfaceHolder is the
// panes' holder of one interface.
#pragma once

#include <string_view>

#include "platform/afx/html_view.h"

class CFixHtmlView : public CHtmlView {
 public:
  // A body makes it a POST of `length` bytes (0: the body's string length).
  void NavigatePost(LPCSTR url, DWORD flags = 0, LPCSTR target_frame = nullptr, LPCSTR headers = nullptr,
                    LPCSTR body = nullptr, DWORD length = 0);
};

class CHtmlCtrl : public CFixHtmlView {
 public:
  static constexpr std::string_view kAppPrefix = "app:";

  // Replaces the parent's child `id` by the web view at the same place with
  // the same id; 0 when the parent has no such child.
  BOOL CreateFromStatic(UINT id, CWnd* parent);

  // The command of an "app:" address (the prefix in any case); false for any
  // other address.
  static bool AppCommand(LPCSTR url, std::string_view* command);

  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, CByteArray& post_data, LPCSTR headers,
                         BOOL* cancel) override;
  // A member of its pane: not deleted with its window.
  void PostNcDestroy() override {}

  // What the page asked for with "app:<command>"; nothing here.
  virtual void OnAppCmd(LPCSTR command);
};

// The one thing the holder asks of what it holds.
class IHeldInterface {
 public:
  virtual ULONG Release() = 0;

 protected:
  virtual ~IHeldInterface() = default;
};

class CInterfaceHolder {
 public:
  CInterfaceHolder() = default;
  CInterfaceHolder(const CInterfaceHolder&) = delete;
  CInterfaceHolder& operator=(const CInterfaceHolder&) = delete;
  // Releases the interface and clears the values.
  virtual ~CInterfaceHolder();

  IHeldInterface* held = nullptr;
  DWORD values[3] = {0, 0, 0};
};
