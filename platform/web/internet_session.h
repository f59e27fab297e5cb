// CInternetSession, the MFC way of reading a web address that the notice
// download uses: OpenURL fetches the whole page (bounded in time, speed and
// size, fetch.h) and hands back a file to Read in pieces; a failure throws a
// CInternetException* that the caller deletes. SetCancel, our own, lets the
// owner stop a fetch under way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_FLAG_TRANSFER_BINARY = 0x00000002;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;

class CInternetException {
 public:
  explicit CInternetException(DWORD context, std::string reason) : m_dwContext(context), reason_(std::move(reason)) {}
  void Delete() { delete this; }
  const std::string& Reason() const { return reason_; }
  DWORD m_dwContext;

 private:
  std::string reason_;
};

// The page as fetched; Read hands it out in order.
class CInternetFile {
 public:
  explicit CInternetFile(std::vector<uint8_t> body) : body_(std::move(body)) {}
  virtual ~CInternetFile() = default;
  UINT Read(void* buffer, UINT count);
  void Close() { body_.clear(), at_ = 0; }
  DWORD GetStatusCode() const { return status_; }

 private:
  friend class CInternetSession;
  std::vector<uint8_t> body_;
  size_t at_ = 0;
  DWORD status_ = 0;
};

class CInternetSession {
 public:
  // Fetches of this session give up after these (the notice is small).
  static constexpr uint32_t kTimeoutMs = 10000;
  static constexpr size_t kMaxBytes = 1u << 20;

  explicit CInternetSession(LPCSTR agent = nullptr, DWORD context = 1,
                            DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG, LPCSTR proxy = nullptr,
                            LPCSTR bypass = nullptr, DWORD flags = 0);
  virtual ~CInternetSession() = default;
  // The caller deletes the file. Throws CInternetException* when the page
  // cannot be had or the server answers with an error status.
  CInternetFile* OpenURL(LPCSTR url, DWORD context = 1, DWORD flags = INTERNET_FLAG_TRANSFER_BINARY,
                         LPCSTR headers = nullptr, DWORD headers_length = 0);
  void Close() {}
  // Asked while a fetch runs; true ends it (OpenURL throws).
  void SetCancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

 private:
  std::string agent_;
  DWORD context_;
  std::function<bool()> cancelled_;
};
