/*
 * Opens the connection to the game server, directly or through a proxy, and carries synchronous
 * requests over it. LoadProxySettings and SetNotifyThread only store values that Connect uses, so
 * they must come before it. Request turns each outcome into a reply code, a text and a body the
 * caller owns. OnClose and OnError set m_bLost, which Request reads before it sends and again when
 * a send fails; Connect clears it.
 */
#include "framework/game_channel.h"

#include <cstring>

#include "platform/afx/wait_cursor.h"
#include "platform/core/events.h"
#include "platform/core/gbk.h"
#include "platform/core/profile.h"

namespace {

constexpr int kConnectTimeoutS = 10;
constexpr int kAttachTimeoutS = 5;
constexpr DWORD kFirstDataWaitMs = 10000;
constexpr size_t kProxyTextMax = 31;

constexpr size_t kLabelMax = 31;
constexpr size_t kHostMax = 103;

// A text kept in a fixed-size field: cut, never inside a character.
CString CutText(const char* text, size_t max_bytes) {
  // A null text counts as empty, since a string_view cannot be built from a null pointer.
  std::string_view t(text ? text : "");
  return CString(t.substr(0, GbkCutLength(t, max_bytes)));
}

CString ReadProxyText(const char* key, const char* ini_path) {
  char buffer[64] = {};
  GetPrivateProfileString("PROXY", key, "", buffer, sizeof buffer, ini_path);
  return CutText(buffer, kProxyTextMax);
}

}  // namespace

CGameChannel::CGameChannel(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags)
    : COzlSocket(key, key_bits, cipher_flags, compress_flags, TRUE, OZL_MAX_PIECE_SIZE) {}

// The connection is not closed here; COzlSocket's own destructor still
// stops its worker thread when one runs.
CGameChannel::~CGameChannel() = default;

BOOL CGameChannel::InitTransform() {
  return SetTransform(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0);
}

// Returns the new id, not the previous one. A connection already open is not told; the next
// Connect passes the id on.
DWORD CGameChannel::SetNotifyThread(DWORD thread_id) {
  m_dwNotifyThread = thread_id;
  return thread_id;
}

CString CGameChannel::GetProxyHost() { return m_strProxyHost; }

// Missing entries leave the proxy off, with port 1080, kind 3 and empty texts.
void CGameChannel::LoadProxySettings(const char* ini_path) {
  m_bUseProxy = GetPrivateProfileInt("PROXY", "Need", 0, ini_path) != 0;
  m_nProxyPort = GetPrivateProfileInt("PROXY", "Port", 1080, ini_path);
  m_nProxyKind = int(GetPrivateProfileInt("PROXY", "Sock", 3, ini_path));
  m_strProxyHost = ReadProxyText("Host", ini_path);
  m_strProxyUser = ReadProxyText("User", ini_path);
  m_strProxyPassword = ReadProxyText("pwd", ini_path);
}

void CGameChannel::Close() {
  m_proxy.Close();
  COzlSocket::Close();
}

BOOL CGameChannel::Connect(const char* label, const char* host, int port, BOOL* proxy_failed) {
  CWaitCursor wait;
  // Closed before m_bLost is cleared, so a loss flagged by the old connection up to here does not
  // mark the new one as lost.
  COzlSocket::Close();
  m_bLost = false;
  const auto* hello = reinterpret_cast<const BYTE*>(kGameChannelGreeting);
  const UINT hello_length = sizeof kGameChannelGreeting;  // with the zero byte: 21
  BOOL connected;
  if (m_bUseProxy) {
    if (!m_proxy.ConnectViaMs(host, UINT(port), m_nProxyKind, m_strProxyHost, m_nProxyPort,
                              m_strProxyUser, m_strProxyPassword, GetProxyWaitMs())) {
      // Set only when the proxy step fails and never reset to FALSE, so the caller must initialise
      // it.
      if (proxy_failed) *proxy_failed = TRUE;
      return FALSE;
    }
    // The channel takes the handle over alone, so it is closed exactly once.
    SOCKET socket = m_proxy.Detach();
    connected = Attach(socket, nullptr, m_dwNotifyThread, 0, hello, hello_length, kFirstDataWaitMs,
                       nullptr, 0, kAttachTimeoutS);
  } else {
    connected = Open(host, port, kConnectTimeoutS, nullptr, m_dwNotifyThread, 0, hello, hello_length,
                     kFirstDataWaitMs);
  }
  // Port, label and host change only on success; a failed attempt leaves the earlier values.
  if (connected) {
    m_nServerPort = port;
    m_strLabel = CutText(label, kLabelMax);
    m_strHost = CutText(host, kHostMax);
  }
  return connected;
}

// In seconds; GetRequestWaitMs multiplies by 1000, so entering a game waits up to 30000 ms.
DWORD CGameChannel::GetRequestTimeout(DWORD request_id) {
  switch (request_id) {
    case platform_request::kEnterGame: return 30;
    case platform_request::kVersionCheck: return 15;
    case platform_request::kGameRunning: return 5;
    default: return 10;
  }
}

// A code not listed leaves the text as the caller passed it.
void CGameChannel::GetErrorText(CString& error, DWORD reply_code) {
  switch (reply_code) {
    case 1000: error = "对象不存在。"; break;
    case 1001: error = "对象已存在。"; break;
    case 1010: error = "请求处理失败。"; break;
    case 10000: error = "不支持的请求。"; break;
    case 210008: error = "用户认证失败。"; break;
    case 210010: error = "游戏还没有准备好,请稍候再旁观。"; break;
    case 210020: error = "没有空余的旁观位置。"; break;
    case 210060:
    case 210070: error = "进入游戏失败，请重新开始。"; break;
    default: break;
  }
}

// TRUE means the exchange worked, not that the server agreed: a reply code of 1001 also returns
// TRUE, with its text in error.
BOOL CGameChannel::Request(CString& error, DWORD request_id, LONG& length, const BYTE* body,
                           DWORD& reply_code, std::unique_ptr<BYTE[]>& reply_body, BOOL need_reply) {
  CWaitCursor wait;
  reply_body.reset();
  m_bLastAnswered = false;
  if (m_bLost || !IsConnected()) {
    reply_code = REPLY_NOT_CONNECTED;
    error = "与服务器连接已经断开。";
    return FALSE;
  }
  OzlMsgContext context;
  context.dwSocket = DWORD(GetSocket());
  context.dwNeedResponse = need_reply ? 1 : 0;
  OzlMsgRecord message;
  message.SetCode(request_id);
  message.SetBody(body, length > 0 && body ? length : 0);
  OzlMsgRecord reply;
  BOOL timed_out = FALSE;
  if (SendRequest(&context, &message, &reply, &timed_out, GetRequestWaitMs(request_id), 0, 0, TRUE,
                  nullptr, 0)) {
    length = reply.nBodyLen > 0 ? reply.nBodyLen : 0;
    reply_code = reply.GetCode();
    if (length > 0) {
      reply_body = std::make_unique<BYTE[]>(size_t(length));
      memcpy(reply_body.get(), reply.pBody, size_t(length));
    }
    GetErrorText(error, reply_code);
    // A message sent without need_reply returns TRUE but does not count as answered.
    m_bLastAnswered = need_reply != FALSE;
    return TRUE;
  }
  length = 0;
  // Tested before the time-out, so a connection lost during the wait is reported as lost even if
  // timed_out is set too.
  if (m_bLost) {
    reply_code = REPLY_NOT_CONNECTED;
    error = "与服务器连接已经断开。";
  } else if (timed_out) {
    reply_code = REPLY_TIMEOUT;
    error = "请求处理超时。";
  } else {
    // A send that fails means the stream is broken: report it as the lost
    // connection it is, so no caller reads a code it never got.
    reply_code = REPLY_NOT_CONNECTED;
    error = "请求发送失败。";
  }
  return FALSE;
}

BOOL CGameChannel::OnClose() {
  COzlSocket::OnClose();
  // Set before the event, so whoever the event wakes already finds the flag.
  m_bLost = true;
  if (m_hExitEvent) SetEvent(m_hExitEvent);
  return TRUE;
}

BOOL CGameChannel::OnError() {
  COzlSocket::OnError();
  m_bLost = true;
  if (m_hExitEvent) SetEvent(m_hExitEvent);
  return TRUE;
}
