/*
 * Runs COzlSocket over the loopback address against a scripted Peer, which usually acts on a
 * std::async thread while the test thread is the client. Data comes back on two paths: the answer
 * to a request returns through SendRequest, while notifications, errors and the closed event are
 * posted as WM_OZL_MESSAGE to the owner, whose queue DrainOwner empties. The order of events
 * between the threads is forced with promises, atomics and events where a test depends on it.
 * Message ids start at 1 on a new connection, and the scripts count on that.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "messaging/socket/test_peer.h"
#include "platform/core/sync.h"
#include "platform/core/time.h"
#include "support/thread_state.h"

using test_peer::Body;
using test_peer::kKey;
using test_peer::Peer;

namespace {

const char kHello[] = "Hello! Game Channel.";
// The comma expression runs OzlLogInit once, while the program's globals are set up. The flags ask
// for a line end but no file, so the errors these tests provoke leave nothing on disk.
const bool kQuietLog = (OzlLogInit(nullptr, OZL_LOG_CRLF), true);

// One WM_OZL_MESSAGE taken from the owner's queue; frees what it holds once.
struct Posted {
  std::unique_ptr<OzlMsgContext> context;
  std::unique_ptr<OzlMsgRecord> record;
};

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kQuietLog;
    RegisterSocketWindowClass();
    MSG msg;
    // A thread has no message queue until it first calls a message function, and posts to it fail
    // until then. The queue therefore has to exist before a socket is given this thread's id.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the owner's queue
    owner_ = GetCurrentThreadId();
  }
  // With a count of 0 this makes one pass over the queue, which frees whatever a test left behind
  // and keeps it from being counted by the next one.
  void TearDown() override { DrainOwner(0, 0); }

  // Opens with a hello and without a wait for the server's first data. The length leaves out the
  // terminating zero, so the peer receives just the visible characters.
  BOOL Connect(COzlSocket& socket, Peer& peer) {
    return socket.Open("127.0.0.1", peer.port(), 5, nullptr, owner_, 0,
                       reinterpret_cast<const BYTE*>(kHello), sizeof kHello - 1, 0);
  }

  // Takes posted messages until `count` have come or the time is up.
  std::vector<Posted> DrainOwner(size_t count, int timeout_ms) {
    std::vector<Posted> posted;
    DWORD start = GetTickCount();
    for (;;) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Other messages of this thread are taken from the queue and dropped without being
        // dispatched.
        if (msg.message != WM_OZL_MESSAGE) continue;
        // The message carries two raw pointers, and whoever takes it from the queue owns both.
        // Putting them into unique_ptrs at once gives each exactly one release.
        posted.push_back({std::unique_ptr<OzlMsgContext>(reinterpret_cast<OzlMsgContext*>(msg.wParam)),
                          std::unique_ptr<OzlMsgRecord>(reinterpret_cast<OzlMsgRecord*>(msg.lParam))});
      }
      // The queue is emptied before the count is looked at, so more than `count` messages can be
      // returned; tests that expect an exact number depend on seeing the surplus. The unsigned
      // subtraction stays right when the tick count wraps.
      if (posted.size() >= count || int(GetTickCount() - start) >= timeout_ms) return posted;
      Sleep(5);
    }
  }

  static OzlMsgContext WantsReply() {
    OzlMsgContext context;
    context.dwNeedResponse = 1;
    return context;
  }

  DWORD owner_ = 0;
};

OzlMsgRecord Message(DWORD code, const std::vector<BYTE>& body) {
  OzlMsgRecord record;
  record.SetCode(code);
  record.SetBody(body.data(), LONG(body.size()));
  return record;
}

// For an empty body a length of 0 is not enough: the pointer has to be null as well.
bool SameBody(const OzlMsgRecord& record, const std::vector<BYTE>& body) {
  return record.nBodyLen == LONG(body.size()) &&
         (body.empty() ? record.pBody == nullptr : std::equal(body.begin(), body.end(), record.pBody));
}

}  // namespace

TEST_F(SocketTest, HelloThenARequestAnsweredInSeveralPieces) {
  Peer peer;
  // The TRUE asks for a CRC on every frame, which the server checks through crc_flags; the other
  // tests pass FALSE.
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, TRUE, 4000);
  std::vector<BYTE> request = Body(9000, 1), answer = Body(10000, 2);
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept()) return std::string("no connection");
    auto hello = peer.ReadHello();
    if (hello != std::string(kHello)) return std::string("bad hello");
    auto message = peer.ReadMessage();
    if (!message || message->record->GetCode() != 201001) return std::string("bad request");
    if (!SameBody(*message->record, request)) return std::string("bad request body");
    // On the first message of a connection, serial and piece index both count 1, 2, 3 and so can
    // be compared with the same number. Only the last frame may carry the last-piece mark.
    for (size_t i = 0; i < message->heads.size(); ++i) {
      const OzlTransportHead& h = message->heads[i];
      if (h.dwFrameType != 1 || h.dwMsgId != 1 || h.dwPieceIndex != i + 1 || h.dwSerial != i + 1 ||
          h.dwNeedResponse != 1 || h.dwLastPiece != (i + 1 == message->heads.size() ? 1u : 0u))
        return std::string("bad frame head");
    }
    // 9000 bytes of body in pieces of at most 4000 need three: two full ones and the rest.
    if (message->heads.size() != 3) return std::string("expected three pieces");
    for (DWORD flag : peer.crc_flags())
      if (flag != 1) return std::string("missing CRC");
    peer.SendMessage(OZL_FRAME_RESPONSE, 1, 201002, answer);
    return std::string("ok");
  });
  ASSERT_TRUE(Connect(socket, peer));
  EXPECT_NE(socket.GetConnectionId(), 0u);
  EXPECT_TRUE(socket.IsConnected());
  OzlMsgContext context = WantsReply();
  OzlMsgRecord message = Message(201001, request), reply;
  BOOL timed_out = TRUE;
  BOOL answered = socket.SendRequest(&context, &message, &reply, &timed_out, 5000, 0, 0, FALSE, "127.0.0.1", peer.port());
  // The streamed part is evaluated only when the assertion fails, and the test then returns. That
  // matters because a future can be read once, and the check of the server's result below reads it
  // again.
  ASSERT_TRUE(answered) << server.get();
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(reply.GetCode(), 201002u);
  EXPECT_TRUE(SameBody(reply, answer));
  EXPECT_EQ(server.get(), "ok");
  socket.Close();
  EXPECT_EQ(socket.GetConnectionId(), 0u);
  EXPECT_FALSE(socket.IsConnected());
  // The answer went to the waiting request alone and was not posted to the owner as well.
  EXPECT_TRUE(DrainOwner(0, 0).empty());
}

TEST_F(SocketTest, ALateReplyIsNeverTakenForTheNextRequestsReply) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  // These two promises fix the order of the first part: the client gives up, then the late answer
  // is written, and only then does request 2 go out.
  std::promise<void> first_timed_out, late_answer_sent;
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || !peer.ReadHello()) return false;
    // Request 1 times out; its answer comes only after the client gave up,
    // before request 2 is sent.
    auto one = peer.ReadMessage();
    if (!one) return false;
    first_timed_out.get_future().wait();
    peer.SendMessage(OZL_FRAME_RESPONSE, 1, 1001, Body(10, 1));
    late_answer_sent.set_value();
    // Request 3 times out; its answer comes after request 4 was sent, so it
    // arrives while request 4 waits.
    auto two = peer.ReadMessage();
    peer.SendMessage(OZL_FRAME_RESPONSE, two->lastHead.dwMsgId, 1002, Body(20, 2));
    auto three = peer.ReadMessage();
    auto four = peer.ReadMessage();
    if (!three || !four) return false;
    // The late answer is 5000 bytes, more than one piece of 4000, so all its frames have to be
    // passed over before the 40-byte answer to request 4 is taken.
    peer.SendMessage(OZL_FRAME_RESPONSE, three->lastHead.dwMsgId, 1003, Body(5000, 3));
    peer.SendMessage(OZL_FRAME_RESPONSE, four->lastHead.dwMsgId, 1004, Body(40, 4));
    return true;
  });
  ASSERT_TRUE(Connect(socket, peer));
  OzlMsgContext context = WantsReply();
  OzlMsgRecord message = Message(7, Body(3)), reply;
  BOOL timed_out = FALSE;
  // The server holds back its answer until this call has returned, so the 100 ms must run out.
  EXPECT_FALSE(socket.SendRequest(&context, &message, &reply, &timed_out, 100, 0, 0, FALSE, nullptr, 0));
  EXPECT_TRUE(timed_out);
  first_timed_out.set_value();
  late_answer_sent.get_future().wait();  // on its way before the next request
  ASSERT_TRUE(socket.SendRequest(&context, &message, &reply, &timed_out, 5000, 0, 0, FALSE, nullptr, 0));
  // Answer 1001 arrived first but belongs to message id 1. Matching by id is what makes this 1002,
  // the answer to request 2.
  EXPECT_EQ(reply.GetCode(), 1002u);
  EXPECT_TRUE(SameBody(reply, Body(20, 2)));

  EXPECT_FALSE(socket.SendRequest(&context, &message, &reply, &timed_out, 100, 0, 0, FALSE, nullptr, 0));
  EXPECT_TRUE(timed_out);
  ASSERT_TRUE(socket.SendRequest(&context, &message, &reply, &timed_out, 5000, 0, 0, FALSE, nullptr, 0));
  EXPECT_EQ(reply.GetCode(), 1004u);
  EXPECT_TRUE(SameBody(reply, Body(40, 4)));
  EXPECT_TRUE(server.get());
  // Neither late answer counted as a socket error.
  EXPECT_TRUE(DrainOwner(1, 300).empty());
  socket.Close();
}

TEST_F(SocketTest, NotificationsReachTheOwnerInOrder) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  constexpr int kCount = 30;
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || !peer.ReadHello()) return false;
    std::vector<BYTE> all;
    for (int i = 0; i < kCount; ++i) {
      // Body lengths run from 0 to 29 * 700 = 20300 bytes, so the series covers an empty body,
      // single frames and messages of several pieces. Every second message carries a CRC.
      auto frames = peer.Frames(OZL_FRAME_MESSAGE, DWORD(i + 1), 221170 + i, Body(i * 700, i), i % 2);
      all.insert(all.end(), frames.begin(), frames.end());
    }
    // All frames go out in one write, so the receiver cannot count on a read ending where a frame
    // or a message ends.
    return peer.WriteAll(all);
  });
  ASSERT_TRUE(Connect(socket, peer));
  ASSERT_TRUE(server.get());
  std::vector<Posted> posted = DrainOwner(kCount, 5000);
  ASSERT_EQ(posted.size(), size_t(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(posted[i].record->GetCode(), DWORD(221170 + i));
    EXPECT_TRUE(SameBody(*posted[i].record, Body(i * 700, i))) << i;
    EXPECT_EQ(posted[i].context->dwMsgId, DWORD(i + 1));
    EXPECT_EQ(posted[i].context->dwConnectionId, socket.GetConnectionId());
  }
  socket.Close();
}

// A flood read a batch at a time: every message arrives in order, and the
// receive buffer never holds more than a batch and the frame it cuts into.
TEST_F(SocketTest, AFloodIsReadInBatchesThatTheReceiveBufferNeverOutgrows) {
  class Watched : public COzlSocket {
   public:
    using COzlSocket::COzlSocket;
    // Looks at the buffer of the socket's first connection. The derived class is there to reach
    // members that the test itself cannot.
    UINT ReceiveCapacity() {
      CString key;
      OzlConnectionPtr connection = GetFirstConnection(&key);
      return connection ? connection->m_recvBuffer.GetCapacity() : 0;
    }
  };
  Peer peer;
  Watched socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  constexpr int kCount = 4000;  // some 2 MB in one write
  std::promise<void> greeted;
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || !peer.ReadHello()) return false;
    // The connection's first read is its own: the flood comes after it.
    if (!peer.SendMessage(OZL_FRAME_MESSAGE, 1, 201210, Body(400, 0), false)) return false;
    greeted.get_future().wait();
    std::vector<BYTE> all;
    for (int i = 1; i <= kCount; ++i) {
      // Ids continue at 2 because the greeting used 1. The second argument of Body gives each
      // message its own content, so a swapped or lost message is noticed below.
      auto frames = peer.Frames(OZL_FRAME_MESSAGE, DWORD(i + 1), 201210, Body(400, i), false);
      all.insert(all.end(), frames.begin(), frames.end());
    }
    return peer.WriteAll(all);
  });
  ASSERT_TRUE(Connect(socket, peer));
  ASSERT_EQ(DrainOwner(1, 5000).size(), 1u);
  // The greeting has been received by now, so the flood cannot be merged into the connection's
  // first read.
  greeted.set_value();
  ASSERT_TRUE(server.get());
  std::vector<Posted> posted = DrainOwner(kCount, 10000);
  ASSERT_EQ(posted.size(), size_t(kCount));
  // The greeting with seed 0 was drained earlier, so the first flood message has seed 1.
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(SameBody(*posted[size_t(i)].record, Body(400, i + 1))) << i;
  // The allowance is one batch, two pieces of the largest size and 4096 bytes on top. The whole
  // flood is far longer than the frames that a batch may cut into.
  EXPECT_LE(socket.ReceiveCapacity(), COzlSocket::kReadBatchBytes + 2 * OZL_MAX_PIECE_SIZE + 4096);
  socket.Close();
}

TEST_F(SocketTest, APeerThatClosesGivesOneClosedEvent) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server = std::async(std::launch::async, [&] { return peer.Accept() && peer.ReadHello(); });
  ASSERT_TRUE(Connect(socket, peer));
  ASSERT_TRUE(server.get());
  peer.CloseClient();
  // Asks for two events although one is expected, so the drain waits out its second and a repeated
  // closed event would be seen.
  std::vector<Posted> posted = DrainOwner(2, 1000);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].record->GetCode(), OZL_EVENT_CLOSED);
  EXPECT_EQ(posted[0].record->pBody, nullptr);
  // The connection id is still set after the peer has gone; it is Close that resets it to 0.
  EXPECT_EQ(posted[0].context->dwConnectionId, socket.GetConnectionId());
  socket.Close();
}

TEST_F(SocketTest, ConnectingToAClosedPortFails) {
  int port;
  {
    // The inner scope ends the peer again, which leaves a port number that was just in use but has
    // no listener.
    Peer closed;
    port = closed.port();
  }
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  const DWORD start = GetTickCount();
  EXPECT_FALSE(socket.Open("127.0.0.1", port, 10, nullptr, owner_, 0,
                           reinterpret_cast<const BYTE*>(kHello), sizeof kHello - 1, 0));
  // The connect time-out is 10 seconds, so staying under 5 shows that the refusal itself ended the
  // attempt.
  EXPECT_LT(GetTickCount() - start, 5000u) << "a refused connect must not wait out its time-out";
  EXPECT_EQ(socket.GetSocket(), INVALID_SOCKET);
  EXPECT_EQ(socket.GetConnectionId(), 0u);
  OzlMsgContext context = WantsReply();
  OzlMsgRecord message = Message(1, {}), reply;
  BOOL timed_out = FALSE;
  // A request on a socket that never connected has to fail by its return value, without posting an
  // event to the owner.
  EXPECT_FALSE(socket.SendRequest(&context, &message, &reply, &timed_out, 100, 0, 0, FALSE, nullptr, 0));
  EXPECT_TRUE(DrainOwner(1, 100).empty());
}

TEST_F(SocketTest, CloseEndsAWaitingRequestAtOnce) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  std::atomic<bool> request_sent{false};
  auto server = std::async(std::launch::async, [&] {
    bool ok = peer.Accept() && peer.ReadHello() && peer.ReadMessage();
    request_sent = true;
    return ok;
  });
  ASSERT_TRUE(Connect(socket, peer));
  // Taken here because this thread makes the request; the closer needs its id to see when it has
  // gone to sleep.
  pid_t requester = testsupport::KernelThreadId();
  std::thread closer([&] {
    while (!request_sent) Sleep(5);
    // The peer having read the request does not yet mean that the requester is waiting. Closing
    // only once that thread sleeps makes sure that Close meets a request in its wait.
    testsupport::WaitUntilAsleep(requester);  // waiting for the answer
    socket.Close();
  });
  OzlMsgContext context = WantsReply();
  OzlMsgRecord message = Message(200110, Body(100)), reply;
  BOOL timed_out = FALSE;
  DWORD start = GetTickCount();
  EXPECT_FALSE(socket.SendRequest(&context, &message, &reply, &timed_out, 30000, 0, 0, FALSE, nullptr, 0));
  DWORD waited = GetTickCount() - start;
  closer.join();
  // A wait ended by Close is reported in the same way as one that ran out, so a caller cannot tell
  // the two apart by this flag.
  EXPECT_TRUE(timed_out);
  EXPECT_LT(waited, 15000u);  // far below its own 30 s wait
  EXPECT_TRUE(server.get());
  EXPECT_EQ(socket.GetConnectionId(), 0u);
}

TEST_F(SocketTest, BadFramesAreReportedAndDropped) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || !peer.ReadHello()) return false;
    std::vector<BYTE> bad = peer.Frames(OZL_FRAME_MESSAGE, 1, 11, Body(50), true);
    bad[70] ^= 0x40;  // CRC no longer matches
    std::vector<BYTE> good = peer.Frames(OZL_FRAME_MESSAGE, 2, 12, Body(60), true);
    // Bad frame, good frame and stray response travel in one stream. The length of the damaged
    // frame is intact, so the reader can still find where the next one starts.
    bad.insert(bad.end(), good.begin(), good.end());
    // A response while no request waits.
    std::vector<BYTE> stray = peer.Frames(OZL_FRAME_RESPONSE, 9, 13, Body(5), true);
    bad.insert(bad.end(), stray.begin(), stray.end());
    return peer.WriteAll(bad);
  });
  ASSERT_TRUE(Connect(socket, peer));
  ASSERT_TRUE(server.get());
  std::vector<Posted> posted = DrainOwner(3, 3000);
  // The codes are searched rather than compared by position, so nothing is required about the
  // order of messages and error events.
  std::vector<DWORD> codes;
  for (auto& p : posted) codes.push_back(p.record->GetCode());
  // The good message behind the bad frame still arrives.
  EXPECT_NE(std::find(codes.begin(), codes.end(), 12u), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), 11u), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), OZL_EVENT_ERROR), codes.end());

  // A length no sender makes: reported, and the rest of the stream dropped.
  BYTE garbage[8] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
  // Read low byte first, the length is 0x7FFFFFFF, or 2147483647. With such a length there is no
  // telling where the next frame begins, which is why even the well-formed message 14 sent after
  // it must not come through.
  peer.WriteAll(std::vector<BYTE>(garbage, garbage + 8));
  peer.SendMessage(OZL_FRAME_MESSAGE, 3, 14, Body(10));
  // Asks for two so that the drain keeps listening after the error; message 14 would show up in
  // that time.
  posted = DrainOwner(2, 1000);
  ASSERT_GE(posted.size(), 1u);
  EXPECT_EQ(posted[0].record->GetCode(), OZL_EVENT_ERROR);
  for (auto& p : posted) EXPECT_NE(p.record->GetCode(), 14u);
  socket.Close();
}

TEST_F(SocketTest, ASendThatGivesUpInsideAFrameEndsTheConnection) {
  Peer peer(4096);  // a peer that reads nothing, with a small window
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server = std::async(std::launch::async, [&] { return peer.Accept() && peer.ReadHello(); });
  ASSERT_TRUE(Connect(socket, peer));
  ASSERT_TRUE(server.get());
  int small = 4096;
  // A small send buffer here and a small window at the peer leave the 4 MB message nowhere to go,
  // so the send has to stop part of the way through.
  setsockopt(socket.GetSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
  OzlMsgContext context;  // no reply wanted
  OzlMsgRecord message = Message(5, Body(4 << 20));
  BOOL timed_out = FALSE;
  // No reply is wanted, so neither a reply record nor a waiting time is given; the failure comes
  // from the sending itself.
  EXPECT_FALSE(socket.SendRequest(&context, &message, nullptr, &timed_out, 0, 0, 0, FALSE, nullptr, 0));
  // Whatever reached the peer: if it ends inside a frame, the connection
  // must have been shut down behind it and the owner told.
  std::vector<BYTE> bytes;
  bool eof = peer.DrainToEof(3000, &bytes);
  size_t at = 0;
  // Walks over whole frames: four bytes of length, then that many bytes. The remaining size is
  // tested before the length is read, so the walk stays inside the data. It stops at the end of
  // the last complete frame.
  while (bytes.size() - at >= 4 && bytes.size() - at >= 4 + LoadLe32(bytes.data() + at))
    at += 4 + LoadLe32(bytes.data() + at);
  // Bytes left over mean that the stream ends inside a frame. Anything sent later on this
  // connection would be read as the rest of that frame, so it must have been shut down. If the cut
  // fell between two frames, nothing more is required.
  if (at != bytes.size()) {
    EXPECT_TRUE(eof) << "half a frame left on an open connection";
    std::vector<Posted> posted = DrainOwner(2, 2000);
    bool error_posted = false;
    for (auto& p : posted) error_posted |= p.record->GetCode() == OZL_EVENT_ERROR;
    EXPECT_TRUE(error_posted);
  }
  socket.Close();
}

namespace {

// Holds the worker inside the delivery of one response until the next
// request has been sent, the order in which a late reply meets a new wait.
class HoldingSocket : public COzlSocket {
 public:
  using COzlSocket::COzlSocket;
  std::atomic<bool> hold_next{false};
  std::promise<void> delivering, next_sent;
  std::atomic<bool> signal_after_send{false};

 protected:
  // Runs on the worker. The exchange clears the flag as it reads it, so one delivery alone is held
  // and the answer to the next request passes straight through. A second hold would also set the
  // promise twice, which throws.
  BOOL DeliverResponse(const BYTE* buffer, UINT size, COzlConnection& connection) override {
    if (hold_next.exchange(false)) {
      delivering.set_value();
      next_sent.get_future().wait();
    }
    return COzlSocket::DeliverResponse(buffer, size, connection);
  }
  // The signal comes after the base class has sent, so the held delivery goes on only when the new
  // request is already out. The flag is cleared on reading for the same reason as in
  // DeliverResponse.
  BOOL SendMsg(COzlBuffer& pieces, BOOL need_response, BOOL force_crc, const char* host, int port,
               DWORD* msg_id) override {
    BOOL sent = COzlSocket::SendMsg(pieces, need_response, force_crc, host, port, msg_id);
    if (signal_after_send.exchange(false)) next_sent.set_value();
    return sent;
  }
};

}  // namespace

TEST_F(SocketTest, AReplyDeliveredAsTheNextRequestStartsIsPassedOver) {
  Peer peer;
  HoldingSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  std::promise<void> first_timed_out, late_answer_sent;
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || !peer.ReadHello() || !peer.ReadMessage()) return false;
    first_timed_out.get_future().wait();
    peer.SendMessage(OZL_FRAME_RESPONSE, 1, 1001, Body(10, 1));
    late_answer_sent.set_value();
    auto second = peer.ReadMessage();
    return second && peer.SendMessage(OZL_FRAME_RESPONSE, second->lastHead.dwMsgId, 1002, Body(30, 2));
  });
  ASSERT_TRUE(Connect(socket, peer));
  OzlMsgContext context = WantsReply();
  OzlMsgRecord message = Message(7, Body(3)), reply;
  BOOL timed_out = FALSE;
  EXPECT_FALSE(socket.SendRequest(&context, &message, &reply, &timed_out, 100, 0, 0, FALSE, nullptr, 0));
  ASSERT_TRUE(timed_out);
  // Has to be set before the peer is released, or the late reply could be delivered without being
  // held.
  socket.hold_next = true;
  first_timed_out.set_value();
  socket.delivering.get_future().wait();  // the late reply is on its way in
  // Armed only after the worker is known to be held, so it is the send of the second request that
  // lets it go on.
  socket.signal_after_send = true;
  ASSERT_TRUE(socket.SendRequest(&context, &message, &reply, &timed_out, 5000, 0, 0, FALSE, nullptr, 0));
  // The held reply carries id 1 and the waiting request has the next id, so it must be discarded
  // and the wait must go on until 1002 arrives.
  EXPECT_EQ(reply.GetCode(), 1002u);
  EXPECT_TRUE(SameBody(reply, Body(30, 2)));
  EXPECT_TRUE(server.get());
  EXPECT_TRUE(DrainOwner(1, 300).empty());  // no socket error either
  socket.Close();
}

TEST_F(SocketTest, WithoutHelloTheServersFirstDataCompletesTheConnect) {
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept()) return false;
    BYTE greeting[6] = {0xFF, 0xFF, 0xFF, 0xFF, 'h', 'i'};  // not a frame, and never parsed as one
    return peer.WriteAll(std::vector<BYTE>(greeting, greeting + 6));
  });
  // With no hello to send, Open waits up to 5000 ms for the server's first data. Those six bytes
  // are used up by the connect; as a frame they would announce a length of 0xFFFFFFFF.
  ASSERT_TRUE(socket.Open("127.0.0.1", peer.port(), 5, nullptr, owner_, 1, nullptr, 0, 5000));
  ASSERT_TRUE(server.get());
  peer.SendMessage(OZL_FRAME_MESSAGE, 1, 211000, Body(10));
  std::vector<Posted> posted = DrainOwner(1, 3000);
  ASSERT_EQ(posted.size(), 1u);
  // The first thing the owner sees is the real message: the greeting was neither posted nor
  // reported as an error.
  EXPECT_EQ(posted[0].record->GetCode(), 211000u);
  socket.Close();
}

// Tells the test when the server's first data has been taken.
class FirstDataSocket : public COzlSocket {
 public:
  using COzlSocket::COzlSocket;
  ~FirstDataSocket() override {
    Close();  // the worker calls OnFirstData: stop it while this class still stands
    CloseHandle(first_data);
  }
  // A manual-reset event, not set at first. Once set it stays set, so the test's wait succeeds
  // even if the data was taken before the wait began.
  HANDLE first_data = CreateEvent(nullptr, TRUE, FALSE, nullptr);

 protected:
  // Signals after the base class has taken the data, so a message sent once the event is set can
  // no longer be mixed up with the first data.
  BOOL OnFirstData(COzlConnection& connection) override {
    BOOL taken = COzlSocket::OnFirstData(connection);
    SetEvent(first_data);
    return taken;
  }
};

TEST_F(SocketTest, AFirstDataWaitThatRunsOutFailsButKeepsTheConnection) {
  Peer late;
  FirstDataSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto accept = std::async(std::launch::async, [&] { return late.Accept(); });
  // The peer accepts but sends nothing, so the 200 ms run out. Open returns FALSE although the TCP
  // connection stands, and the checks below show that the socket and its connection id are kept. A
  // caller that wants to give up has to call Close.
  EXPECT_FALSE(socket.Open("127.0.0.1", late.port(), 5, nullptr, owner_, 1, nullptr, 0, 200));
  ASSERT_TRUE(accept.get());
  EXPECT_NE(socket.GetSocket(), INVALID_SOCKET);
  EXPECT_TRUE(socket.IsConnected());
  EXPECT_NE(socket.GetConnectionId(), 0u);

  // The owner may still use it: the late first data completes the connect
  // and the server's messages come through.
  ASSERT_TRUE(late.WriteAll({'h', 'i'}));
  // Without this wait the message could arrive in the same read as the two bytes and be used up
  // with them.
  ASSERT_EQ(WaitForSingleObject(socket.first_data, 5000), WAIT_OBJECT_0);
  ASSERT_TRUE(late.SendMessage(OZL_FRAME_MESSAGE, 1, 211000, Body(10)));
  std::vector<Posted> posted = DrainOwner(1, 3000);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].record->GetCode(), 211000u);
  socket.Close();
  EXPECT_EQ(socket.GetSocket(), INVALID_SOCKET);
  EXPECT_EQ(socket.GetConnectionId(), 0u);
}

TEST_F(SocketTest, EachOwnerGetsItsOwnCopyAndAFailedPostFreesIt) {
  // A window and a thread both set: two posts, two records, each freed once
  // by its receiver. (The sanitizer build checks the "once".)
  WNDCLASS window_class{};
  window_class.lpfnWndProc = DefWindowProc;
  window_class.lpszClassName = "Ozl Test Owner";
  RegisterClass(&window_class);
  // The window belongs to this thread, so the post to the window and the post to the thread land
  // in the same queue and DrainOwner finds both.
  HWND window = CreateWindowEx(0, "Ozl Test Owner", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Peer peer;
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server = std::async(std::launch::async, [&] {
    return peer.Accept() && peer.ReadHello() && peer.SendMessage(OZL_FRAME_MESSAGE, 1, 211020, Body(300));
  });
  ASSERT_TRUE(socket.Open("127.0.0.1", peer.port(), 5, window, owner_, 0,
                          reinterpret_cast<const BYTE*>(kHello), sizeof kHello - 1, 0));
  ASSERT_TRUE(server.get());
  std::vector<Posted> posted = DrainOwner(2, 3000);
  ASSERT_EQ(posted.size(), 2u);
  // Different records with different bodies: freeing one copy must leave the other readable, which
  // the comparison of both bodies confirms.
  EXPECT_NE(posted[0].record.get(), posted[1].record.get());
  EXPECT_NE(posted[0].record->pBody, posted[1].record->pBody);
  for (auto& p : posted) EXPECT_TRUE(SameBody(*p.record, Body(300)));
  socket.Close();
  DestroyWindow(window);

  // An owner thread that has no queue: the post fails and the socket frees
  // what it could not hand over.
  Peer second;
  COzlSocket orphan(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  auto server2 = std::async(std::launch::async, [&] {
    return second.Accept() && second.ReadHello() && second.SendMessage(OZL_FRAME_MESSAGE, 1, 211020, Body(300));
  });
  ASSERT_TRUE(orphan.Open("127.0.0.1", second.port(), 5, nullptr, 0x7FFFFFF0, 0,
                          reinterpret_cast<const BYTE*>(kHello), sizeof kHello - 1, 0));
  ASSERT_TRUE(server2.get());
  // Nothing can be observed from outside when a post fails, so the worker is simply given time to
  // receive the message and try to post it before Close.
  Sleep(200);
  orphan.Close();
}

// Attach does the part of Open that follows the connect: it sends the hello and makes the socket
// ready for requests.
TEST_F(SocketTest, AttachTakesOverAConnectedSocket) {
  Peer peer;
  auto server = std::async(std::launch::async, [&] {
    if (!peer.Accept() || peer.ReadHello() != std::string(kHello)) return false;
    auto request = peer.ReadMessage();
    // Answers with the id found in the request, so the script does not depend on how an attached
    // connection numbers its messages.
    return request && peer.SendMessage(OZL_FRAME_RESPONSE, request->lastHead.dwMsgId, 9, Body(5));
  });
  // Connected elsewhere (as a proxy connection is), then handed over.
  SOCKET connected = testsupport::ConnectLoopback(uint16_t(peer.port()));
  ASSERT_NE(connected, INVALID_SOCKET);
  COzlSocket ozl(kKey, 128, OZL_CIPHER_AES, 0, FALSE, 4000);
  ASSERT_TRUE(ozl.Attach(connected, nullptr, owner_, 0, reinterpret_cast<const BYTE*>(kHello),
                         sizeof kHello - 1, 0, nullptr, 0, 5));
  OzlMsgContext context = WantsReply();
  // An empty body is a valid request, and the peer still has to receive a complete message.
  OzlMsgRecord message = Message(201020, {}), reply;
  BOOL timed_out = FALSE;
  EXPECT_TRUE(ozl.SendRequest(&context, &message, &reply, &timed_out, 5000, 0, 0, FALSE, nullptr, 0));
  EXPECT_EQ(reply.GetCode(), 9u);
  EXPECT_TRUE(server.get());
  ozl.Close();
}
