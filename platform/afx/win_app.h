// CWinApp: the application object. Exactly one is built as a global before
// main runs; main calls AfxWinMain, which loads the resource files of the
// program folder's res/ (keeping what refused them), runs InitInstance and,
// when it succeeds, the message loop (Run, with idle processing) until
// WM_QUIT, then ExitInstance.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/resources.h"
#include "platform/afx/win_thread.h"
#include "platform/core/cstring.h"

class CDocTemplate;

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCSTR app_name = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;

  // The document templates; the application owns them.
  void AddDocTemplate(CDocTemplate* doc_template);
  // Creates a new document (with its frame and view) from the first template.
  virtual void OnFileNew();

  HICON LoadIcon(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR id) const;
  // What refused the program's resource files at start (empty file: none);
  // the application decides how it tells the player.
  const afx::ResourceRefusal& RefusedResources() const { return resource_refusal_; }

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  // The command line after the program name, as one text (GBK).
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 1;  // SW_SHOWNORMAL
  HINSTANCE m_hInstance = nullptr;

 private:
  friend int AfxWinMain(int argc, char** argv);
  CString app_name_;
  CString exe_name_;
  CString command_line_;
  afx::ResourceRefusal resource_refusal_;
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
};

// The application object; null before it is built.
CWinApp* AfxGetApp();
// The program's entry, called from main.
int AfxWinMain(int argc, char** argv);
