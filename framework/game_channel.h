// CGameChannel: the client's connection to the game server. A COzlSocket
// that connects directly or through a proxy, greets with "Hello! Game
// Channel.", enciphers every message with the game-channel key, and offers
// one synchronous request with a time-out per request id and texts for the
// server's reply codes. The platform's own requests (version check, enter
// game, leave, chat...) are its operations too (platform_requests.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "framework/app_services.h"
#include "framework/proxy_connector.h"
#include "messaging/ozl_socket.h"

// The game channel's AES-128 key.
inline constexpr BYTE kGameChannelKey[16] = {0xc4, 0xa1, 0x9e, 0x7b, 0x32, 0xf0, 0x5d, 0x8e,
                                             0x6b, 0x17, 0xa9, 0x2d, 0x4f, 0x3e, 0x8c, 0x05};
inline constexpr int kGameChannelKeyBits = 128;
inline constexpr DWORD kGameChannelCipher = 0x100;
inline constexpr char kGameChannelGreeting[] = "Hello! Game Channel.";  // sent with its zero byte

// Local reply codes of a request that got no answer.
inline constexpr DWORD REPLY_TIMEOUT = 1030;
inline constexpr DWORD REPLY_NOT_CONNECTED = 1031;

// Request ids, reply codes and sizes of the platform's requests.
namespace platform_request {
inline constexpr DWORD kVersionCheck = 201001;
inline constexpr DWORD kEnterGame = 200110;
inline constexpr DWORD kGameRunning = 201130;
inline constexpr DWORD kStartRecord = 201140;
inline constexpr DWORD kStart = 201160;
inline constexpr DWORD kLeave = 201120;
inline constexpr DWORD kChat = 201210;
inline constexpr DWORD kCall = 201200;
inline constexpr DWORD k201180 = 201180;
inline constexpr DWORD kPulse = 201020;

inline constexpr DWORD kReplyEntered = 200500;
inline constexpr DWORD kReplyGameRunning = 210030;
inline constexpr DWORD kReplyStartRecord = 10;

inline constexpr size_t kEnterBytes = 208;
inline constexpr size_t kTableHeadBytes = 32;
inline constexpr size_t kLeaveBytes = 96;
inline constexpr size_t kChatBytes = 128;
inline constexpr size_t kChatTextOffset = 48;
inline constexpr size_t kChatTextMax = 61;
inline constexpr size_t kCallBytes = 40;
inline constexpr size_t k201180Bytes = 36;
inline constexpr size_t kPulseBytes = 16;
inline constexpr size_t kVersionReplyBytes = 28;
}  // namespace platform_request

using EnterGameRecord = std::array<uint8_t, platform_request::kEnterBytes>;

class CGameChannel : public COzlSocket {
 public:
  CGameChannel(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags);
  ~CGameChannel() override;

  // The application object the requests read their fields from.
  void SetApp(CGameAppServices* app) { m_pApp = app; }

  virtual BOOL InitTransform();
  void Close() override;
  virtual BOOL Connect(const char* label, const char* host, int port, BOOL* proxy_failed);
  virtual CString GetProxyHost();
  virtual DWORD SetNotifyThread(DWORD thread_id);
  virtual void LoadProxySettings(const char* ini_path);
  // Sends the request and, with `need_reply`, waits for its answer:
  // `length` in is the body's size, out the reply body's; `reply_body` gets
  // the reply body (null when empty). 0 on failure with the local code
  // (REPLY_TIMEOUT or REPLY_NOT_CONNECTED) in `reply_code` and a text; a
  // connection lost while the request waits ends it at once as not
  // connected.
  virtual BOOL Request(CString& error, DWORD request_id, LONG& length, const BYTE* body,
                       DWORD& reply_code, std::unique_ptr<BYTE[]>& reply_body, BOOL need_reply);
  virtual DWORD GetRequestTimeout(DWORD request_id);
  // Whether the server answered the last request made (a refusal is an
  // answer; a time-out or a lost connection is none).
  bool LastRequestAnswered() const { return m_bLastAnswered; }
  virtual void GetErrorText(CString& error, DWORD reply_code);
  virtual CGameAppServices* GetApp() { return m_pApp; }

  // The platform's requests.
  virtual BOOL IsGameRunning();
  virtual BOOL FetchStartRecord();
  virtual BOOL CheckVersion(CString& error, int& required_major, int& newer_minor);
  virtual BOOL EnterGame(CString& error);
  virtual BOOL SendStart(CString& error);
  virtual BOOL ReportLeave(uint32_t user_id, int32_t chair);
  virtual BOOL SendChat(const char* text);
  virtual BOOL SendCall(uint32_t user_id);
  virtual BOOL Request201180(uint32_t value);
  virtual BOOL SendPulse();
  virtual BOOL FillEnterRecord(EnterGameRecord& record);
  virtual void StoreEnterReply(const BYTE* bytes, LONG length);

  // Proxy settings as read from the hall's ini file.
  BOOL UsesProxy() const { return m_bUseProxy; }
  int GetProxyKind() const { return m_nProxyKind; }
  UINT GetProxyPort() const { return m_nProxyPort; }
  const CString& GetProxyUser() const { return m_strProxyUser; }
  const CString& GetProxyPassword() const { return m_strProxyPassword; }
  int GetServerPort() const { return m_nServerPort; }

 protected:
  // The peer closed or the stream broke: the request that waits is woken
  // and every request from now on fails as not connected, until the next
  // Connect. The owner still hears the event.
  BOOL OnClose() override;
  BOOL OnError() override;

  // How long a request waits, in milliseconds; tests shorten it.
  virtual DWORD GetRequestWaitMs(DWORD request_id) { return GetRequestTimeout(request_id) * 1000; }
  // How long a proxy may take to connect.
  virtual DWORD GetProxyWaitMs() { return 10000; }

  // The four words most bodies start with: own user id, room, table, chair.
  void WriteTableHead(uint8_t* body);
  void WriteMachineId(uint8_t* at);
  // Copies a reply into the start record, never past its end.
  void CopyToStartRecord(const BYTE* bytes, LONG length, const char* what);

 private:
  CGameAppServices* m_pApp = nullptr;
  int m_nServerPort = 0;
  CString m_strLabel;
  CString m_strHost;
  BOOL m_bUseProxy = FALSE;
  UINT m_nProxyPort = 0;
  int m_nProxyKind = 0;
  CString m_strProxyHost;
  CString m_strProxyUser;
  CString m_strProxyPassword;
  DWORD m_dwNotifyThread = 0;
  CProxyConnector m_proxy;
  std::atomic<bool> m_bLost{false};
  bool m_bLastAnswered = false;  // requests are made on the user-interface thread
};
