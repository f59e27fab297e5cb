// The socket's connection records, kept by "%s:%d" key under the map lock.
// Records are shared: a request or the worker that holds one keeps it
// alive even while Close empties the map.
#include "messaging/connection_key.h"
#include "messaging/ozl_socket.h"

void COzlSocket::CancelAllConnections() {
  COzlLock lock(m_mapLock);
  for (auto& [key, connection] : m_connections) InterlockedIncrement(&connection->m_nCancel);
}

void COzlSocket::FreeAllConnections() {
  COzlLock lock(m_mapLock);
  m_connections.clear();
}

BOOL COzlSocket::AddConnection(const char* host, int port) {
  auto connection = std::make_shared<COzlConnection>();
  if (!connection->IsValid()) return FALSE;
  SetConnection(host, port, std::move(connection));
  return TRUE;
}

OzlConnectionPtr COzlSocket::FindConnection(const char* host, int port, CString* key) {
  CString wanted = MakeConnectionKey(host, port);
  COzlLock lock(m_mapLock);
  auto found = m_connections.find(wanted);
  if (found == m_connections.end()) return nullptr;
  if (key) *key = found->first;
  return found->second;
}

OzlConnectionPtr COzlSocket::GetFirstConnection(CString* key) {
  COzlLock lock(m_mapLock);
  if (m_connections.empty()) return nullptr;
  if (key) *key = m_connections.begin()->first;
  return m_connections.begin()->second;
}

void COzlSocket::SetConnection(const char* host, int port, OzlConnectionPtr connection) {
  COzlLock lock(m_mapLock);
  m_connections[MakeConnectionKey(host, port)] = std::move(connection);
}

OzlConnectionPtr COzlSocket::FindOrFirst(const char* host, int port) {
  OzlConnectionPtr connection = FindConnection(host, port, nullptr);
  return connection ? connection : GetFirstConnection(nullptr);
}
