/*
 * Ties the response event's lifetime to the connection, which counts as valid only if creating it
 * succeeded.
 */
#include "messaging/ozl_connection.h"

#include "platform/core/events.h"

COzlConnection::COzlConnection() {
  m_hResponseEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  m_recvBuffer.Clear();
  m_responseBuffer.Clear();
}

COzlConnection::~COzlConnection() {
  if (m_hResponseEvent) CloseHandle(m_hResponseEvent);
}
