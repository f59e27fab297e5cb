// Base64 with the standard alphabet, for the HTTP proxy's credentials.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/collections.h"
#include "platform/core/cstring.h"

class CBase64 {
 public:
  CBase64() = default;
  virtual ~CBase64() = default;

  // Decoders skip tab, line feed, carriage return and blank, stop at '=' and
  // fail (0) on any other character outside the alphabet.
  virtual int Decode(const CString& text, CByteArray& out);
  virtual int Decode(const CByteArray& in, CByteArray& out);
  // Text form: "\r\n" goes after a group whenever the output so far, breaks
  // included, has reached a multiple of 72 characters.
  virtual int Encode(const CByteArray& in, CString& out);
  // Byte form, on one line.
  virtual int Encode(const CByteArray& in, CByteArray& out);

  static CString EncodeOneLine(const void* bytes, size_t n);

 protected:
  virtual void BuildDecodeTable();

 private:
  int DecodeBytes(const uint8_t* in, size_t n, CByteArray& out);

  static constexpr int8_t kSkip = -2;
  static constexpr int8_t kInvalid = -1;
  std::array<int8_t, 256> decode_{};
  bool table_built_ = false;
};
