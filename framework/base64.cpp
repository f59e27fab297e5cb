/*
 * Turns bytes into Base64 text and back. The encoders share EncodeGroups and differ in where the
 * text goes and in what they run after each group. The decoders share DecodeBytes, which builds
 * its lookup table on first use and keeps it in the object. Empty input gives empty output.
 */
#include "framework/base64.h"

#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends the Base64 groups of the bytes; `after_group` runs after each group.
template <typename AfterGroup>
void EncodeGroups(const uint8_t* in, size_t n, std::string& out, AfterGroup after_group) {
  for (size_t i = 0; i < n; i += 3) {
    // Missing bytes of the last group count as zero bits, and '=' fills their places: the two
    // bytes of "Ma" give "TWE=".
    uint32_t v = uint32_t(in[i]) << 16;
    if (i + 1 < n) v |= uint32_t(in[i + 1]) << 8;
    if (i + 2 < n) v |= in[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kAlphabet[v & 63] : '=';
    after_group(out);
  }
}

}  // namespace

void CBase64::BuildDecodeTable() {
  decode_.fill(kInvalid);
  for (int i = 0; i < 64; ++i) decode_[static_cast<uint8_t>(kAlphabet[i])] = int8_t(i);
  for (char c : {'\t', '\n', '\r', ' '}) decode_[static_cast<uint8_t>(c)] = kSkip;
  table_built_ = true;
}

int CBase64::DecodeBytes(const uint8_t* in, size_t n, CByteArray& out) {
  if (!table_built_) BuildDecodeTable();
  out.RemoveAll();
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < n && in[i] != '='; ++i) {
    int8_t d = decode_[in[i]];
    if (d == kSkip) continue;
    // Bytes decoded before the bad character stay in out, so check the result before using it.
    if (d == kInvalid) return 0;
    acc = (acc << 6) | uint32_t(d);
    bits += 6;
    // A character adds 6 bits, and a byte leaves once 8 are there: after two characters one byte
    // is out and 4 bits wait. Bits left at the end, such as the 2 after "TWE", are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.Add(BYTE((acc >> bits) & 0xFF));
    }
  }
  return 1;
}

int CBase64::Decode(const CString& text, CByteArray& out) {
  return DecodeBytes(reinterpret_cast<const uint8_t*>(text.GetString()), size_t(text.GetLength()), out);
}

int CBase64::Decode(const CByteArray& in, CByteArray& out) {
  return DecodeBytes(in.GetData(), size_t(in.GetSize()), out);
}

int CBase64::Encode(const CByteArray& in, CString& out) {
  std::string text;
  EncodeGroups(in.GetData(), size_t(in.GetSize()), text, [](std::string& s) {
    if (s.size() % 72 == 0) s += "\r\n";
  });
  out = CString(text);
  return 1;
}

int CBase64::Encode(const CByteArray& in, CByteArray& out) {
  std::string text;
  EncodeGroups(in.GetData(), size_t(in.GetSize()), text, [](std::string&) {});
  out.RemoveAll();
  for (char c : text) out.Add(BYTE(c));
  return 1;
}

CString CBase64::EncodeOneLine(const void* bytes, size_t n) {
  std::string text;
  EncodeGroups(static_cast<const uint8_t*>(bytes), n, text, [](std::string&) {});
  return CString(text);
}
