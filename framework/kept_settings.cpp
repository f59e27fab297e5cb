/*
 * Writes a setting and reports a failed write to the log and, when there is an application, to its
 * chat.
 */
#include "framework/kept_settings.h"

#include "framework/game_app.h"
#include "messaging/ozl_log.h"
#include "platform/core/profile.h"

namespace {

constexpr COLORREF kNoticeColour = 0xFF0000;

}  // namespace

BOOL WriteKeptSetting(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (WritePrivateProfileString(section, key, value, file)) return TRUE;
  TellSettingsNotSaved(file);
  return FALSE;
}

void TellSettingsNotSaved(LPCSTR file) {
  // Taken before anything else, because logging could overwrite the thread's last error; call this
  // straight after the failed write.
  const DWORD error = GetLastError();
  OzlLog("settings: cannot write %s (error %lu)", file, static_cast<unsigned long>(error));
  CGameApp* app = GetGameApp();
  if (!app) return;
  CString line;
  line.Format("<c=255>[系统]：<c=%d>设置无法保存到%s\r\n", int(kNoticeColour), file);
  app->AppendChatLine(line);
}
