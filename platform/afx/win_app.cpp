/*
 * Holds the one application object and runs the program around it. The object's constructor
 * registers it, so AfxWinMain can find it, fill in its command line and names, load the resources
 * and only then call its initialisation. The exit code comes from Run, or from ExitInstance when
 * initialisation fails.
 */
#include "platform/afx/win_app.h"

#include <string>

#include "platform/afx/doc_template.h"
#include "platform/afx/resources.h"
#include "platform/afx/wnd.h"
#include "platform/core/folders.h"
#include "platform/win/input.h"

namespace {

// MFC's current-application pointer.
CWinApp* the_app = nullptr;

}  // namespace

CWinApp::CWinApp(LPCSTR app_name) {
  if (app_name) app_name_ = app_name;
  m_pszAppName = app_name_;
  m_pszExeName = exe_name_;
  m_lpCmdLine = const_cast<LPSTR>(static_cast<const char*>(command_line_));
  m_bAutoDelete = FALSE;
  // The pointer is null from constant initialisation, which precedes every global constructor, so
  // a global application object can set it from any source file.
  the_app = this;
}

CWinApp::~CWinApp() {
  if (the_app == this) the_app = nullptr;
}

CWinApp* AfxGetApp() { return the_app; }

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
  // Frees the templates while the application still exists, rather than in its destructor.
  templates_.clear();
  return quit_code_;  // PostQuitMessage's code is the program's exit code
}

void CWinApp::AddDocTemplate(CDocTemplate* doc_template) {
  if (doc_template) templates_.emplace_back(doc_template);
}

void CWinApp::OnFileNew() {
  if (!templates_.empty()) templates_.front()->OpenDocumentFile(nullptr);
}

HICON CWinApp::LoadIcon(UINT id) const { return AfxLoadIcon(id); }

HCURSOR CWinApp::LoadStandardCursor(LPCSTR id) const { return ::LoadCursor(nullptr, id); }

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  afx::SetCurrentThread(app);
  app->m_nThreadID = GetCurrentThreadId();
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line.push_back(' ');
    line += argv[i];
  }
  app->command_line_ = line.c_str();
  // Taken again because assigning the string may have moved its buffer; the name pointers below
  // are renewed for the same reason.
  app->m_lpCmdLine = const_cast<LPSTR>(static_cast<const char*>(app->command_line_));
  char module[1024];
  DWORD n = GetModuleFileName(nullptr, module, sizeof module);
  // A result that fills the buffer counts as cut off and gives an empty path, so the folder
  // becomes ".". Otherwise "/opt/demo/app" gives the folder "/opt/demo" and the name "app".
  std::string path(module, n < sizeof module ? n : 0);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  app->exe_name_ = path.substr(slash == std::string::npos ? 0 : slash + 1).c_str();
  app->m_pszExeName = app->exe_name_;
  if (app->app_name_.IsEmpty()) app->app_name_ = app->exe_name_;
  app->m_pszAppName = app->app_name_;
  // Must precede InitInstance, which may already fetch resources. A refusal does not stop the
  // start; it is kept for the application to read.
  afx::LoadResourceFolder(folder + "/res", &app->resource_refusal_);

  int code;
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  afx::SetCurrentThread(nullptr);
  return code;
}
