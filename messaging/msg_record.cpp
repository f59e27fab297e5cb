/*
 * Keeps each record the sole owner of its body: moving hands the block over, copying allocates a
 * new one.
 */
#include "messaging/msg_record.h"

#include <cstring>

OzlMsgRecord& OzlMsgRecord::operator=(OzlMsgRecord&& other) noexcept {
  if (this == &other) return *this;
  delete[] pBody;
  std::memcpy(dwHead, other.dwHead, sizeof dwHead);
  // The source is left empty, so its destructor frees nothing.
  nBodyLen = std::exchange(other.nBodyLen, 0);
  pBody = std::exchange(other.pBody, nullptr);
  return *this;
}

// The old body is freed first, so `bytes` must not point into it.
void OzlMsgRecord::SetBody(const void* bytes, LONG length) {
  delete[] pBody;
  pBody = nullptr;
  nBodyLen = 0;
  if (length <= 0) return;
  pBody = new BYTE[size_t(length)];
  std::memcpy(pBody, bytes, size_t(length));
  nBodyLen = length;
}

void FreeMsgRecordBody(OzlMsgRecord* record) {
  if (!record) return;
  delete[] record->pBody;
  record->pBody = nullptr;
}

void CopyMsgRecord(OzlMsgRecord* destination, const OzlMsgRecord* source) {
  if (!destination || !source || destination == source) return;
  std::memcpy(destination->dwHead, source->dwHead, sizeof destination->dwHead);
  // FreeMsgRecordBody leaves nBodyLen unchanged, so a null body has to count as length 0.
  LONG length = source->pBody ? source->nBodyLen : 0;
  destination->SetBody(source->pBody, length);
}
