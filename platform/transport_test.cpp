// The real transports over real descriptors: socket pairs, pipes and pseudo-terminals stand
// in for the BBS's connection and the serial port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/telnet_codec.h"
#include "platform/transport_factory.h"
#include "platform/transport_serial.h"
#include "platform/transport_socket.h"
#include "platform/transport_stdio.h"

namespace ak {
namespace {

using namespace std::string_literals;

// The telnet command bytes, as char. Expected byte strings are built by starting from a
// std::string (""s) and appending these. A bare literal plus a char would instead do pointer
// arithmetic.
constexpr char IAC = '\xFF', DO = '\xFD', DONT = '\xFE', WILL = '\xFB', WONT = '\xFC',
               SB = '\xFA', SE = '\xF0', NOP = '\xF1';
// The door accepts two of these options (echo and suppress go-ahead) and refuses the other two, as
// the negotiation tests below expect.
constexpr char ECHO_OPT = 1, SGA_OPT = 3, NAWS = 31, TTYPE = 24;

// Everything readable on fd within `ms` milliseconds of quiet.
std::string ReadAvailable(int fd, int ms = 100) {
  // Collects every chunk read until a quiet period of `ms` passes. So each call costs at least
  // `ms`, even when data came at once.
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Ends on a timeout or poll error. It also ends on a hang-up that sets POLLHUP without POLLIN.
    // Any of these returns what was read so far.
    if (poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0) return got;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    // End of file or a read error also ends the read, so a closed peer yields whatever arrived
    // before it closed.
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

void WriteAll(int fd, const std::string& bytes) {
  // A short or failed write fails the test. ASSERT in a void helper returns only from the helper,
  // so the calling test goes on.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads every character the transport has, waiting up to a second for `want` of them.
std::string Receive(Transport& t, size_t want) {
  std::string got;
  // The one-second deadline makes a transport that never delivers fail the comparison rather than
  // hang the test.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (got.size() < want && std::chrono::steady_clock::now() < end) {
    // When nothing is buffered, this waits up to 20 ms on the transport's descriptor instead of
    // spinning. WaitFd is -1 once closed, and poll ignores a negative descriptor, so the wait then
    // just sleeps.
    if (!t.CharWaiting()) {
      pollfd p{t.WaitFd(), POLLIN, 0};
      poll(&p, 1, 20);
      continue;
    }
    int c = t.ReadChar();
    // A negative ReadChar result means no character and is not stored.
    if (c >= 0) got.push_back(static_cast<char>(c));
  }
  return got;
}

// fd[0] is the door's end, handed to the transport. fd[1] plays the caller, and closing it is the
// hang-up.
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
  ~SocketPair() {
    CloseFar();
    if (fd[0] >= 0) close(fd[0]);
  }
  void CloseFar() {
    if (fd[1] >= 0) close(fd[1]);
    // Setting -1 keeps the destructor from closing the far end a second time.
    fd[1] = -1;
  }
  int door() const { return fd[0]; }
  int far() const { return fd[1]; }
  int fd[2] = {-1, -1};
};

struct Pty {
  Pty() {
    char name[128];
    // The master is the caller's side. The slave is what the transport uses, directly as stdio or
    // reopened by `name` as a serial device.
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
    // The slave's settings are saved before any transport touches them, so tests can check they
    // are put back.
    tcgetattr(slave, &original);
  }
  ~Pty() {
    CloseMaster();
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    // Closing the master is what the slave sees as a hang-up.
    if (master >= 0) close(master);
    master = -1;
  }
  termios Now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1, slave = -1;
  std::string path;
  termios original{};
};

// Compares the four flag words, the output speed and VMIN/VTIME. Other control characters and the
// input speed are not compared.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b) &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with no hangup signal recorded, so a SIGHUP raised in one test does not
    // count as carrier loss in the next.
    InstallHangupSignals();  // SIGPIPE ignored, as in the door
    ClearHangupSignal();
  }
  void TearDown() override { ClearHangupSignal(); }

  // Counts carrier-loss events of `t`.
  void Watch(Transport& t) {
    // The handler counts into the fixture's `events`. A test that reuses the fixture in a loop
    // must reset `events` itself.
    t.SetCarrierLossHandler([this] { ++events; });
    t.EnableCarrierLossEvent(true);
  }
  int events = 0;
};

// ---- telnet ----

TEST(TelnetCodecTest, NegotiationsAreAnsweredAndTakenOutOfTheData) {
  TelnetCodec codec;
  std::string data, replies;
  // The input mixes data letters with DO, WILL, a NOP, a TTYPE subnegotiation, a doubled IAC and
  // two trailing DOs. The replies must come out in the order the requests arrived.
  codec.Decode("A"s + IAC + DO + ECHO_OPT + "B" + IAC + WILL + NAWS + IAC + NOP + "C" + IAC + SB +
                   TTYPE + "\x01xterm" + IAC + SE + "D" + IAC + IAC + "E" + IAC + DO + SGA_OPT +
                   IAC + DO + TTYPE,
               data, replies);
  // Only the letters and the single 0xFF from the doubled IAC remain. "E" is a separate literal so
  // the hex escape does not swallow it.
  EXPECT_EQ(data, "ABCD\xFF" "E");
  // The door echoes and never sends go-ahead, so it agrees to those two; the rest is refused.
  EXPECT_EQ(replies, ""s + IAC + WILL + ECHO_OPT + IAC + DONT + NAWS + IAC + WILL + SGA_OPT +
                         IAC + WONT + TTYPE);
  // The peer may take an agreement back; a refusal it confirms gets no answer (no loop).
  replies.clear();
  // DONT ECHO withdraws an agreement, so the codec confirms with WONT ECHO. WONT NAWS only
  // confirms the earlier refusal, so it gets nothing.
  codec.Decode(""s + IAC + DONT + ECHO_OPT + IAC + WONT + NAWS, data, replies);
  EXPECT_EQ(replies, ""s + IAC + WONT + ECHO_OPT);
}

TEST(TelnetCodecTest, TheOfferIsMadeOnceAndTheClientsAgreementIsNotAnswered) {
  TelnetCodec codec;
  std::string data, replies;
  // Once the codec has offered WILL ECHO and WILL SGA itself, the client's DO for them is an
  // agreement and needs no reply.
  codec.Offer(replies);
  EXPECT_EQ(replies, ""s + IAC + WILL + ECHO_OPT + IAC + WILL + SGA_OPT);
  replies.clear();
  codec.Decode(""s + IAC + DO + ECHO_OPT + IAC + DO + SGA_OPT + "x", data, replies);
  EXPECT_EQ(replies, "");
  EXPECT_EQ(data, "x");
}

TEST(TelnetCodecTest, CarriageReturnPairsBecomeOneCarriageReturnEvenWhenSplit) {
  struct Case {
    std::vector<std::string> chunks;
    std::string want;
  };
  // Each case is fed chunk by chunk. The splits fall after a CR and inside an IAC sequence, so the
  // decoder must carry its state across Decode calls. In "\r\r\0" the first CR is followed by
  // another CR and stays, while the second loses its NUL.
  const Case cases[] = {
      {{"a\r"s + '\0' + "b"}, "a\rb"},
      {{"a\r\nb"}, "a\rb"},
      {{"a\r", ""s + '\0' + "b"}, "a\rb"},
      {{"a\r", "\nb"}, "a\rb"},
      {{"\r\r"s + '\0'}, "\r\r"},
      {{"x"s + '\0' + "y"}, "x"s + '\0' + "y"},  // a NUL not after CR is data
      {{"a"s + IAC, ""s + IAC + "b"}, "a\xFF" "b"},
      {{"a"s + IAC, ""s + DO, ""s + ECHO_OPT + "b"}, "ab"},
  };
  // A fresh codec per case, so state left by one case cannot leak into the next.
  for (const Case& c : cases) {
    TelnetCodec codec;
    std::string data, replies;
    for (const std::string& chunk : c.chunks) codec.Decode(chunk, data, replies);
    EXPECT_EQ(data, c.want) << ::testing::PrintToString(c.chunks);
  }
}

TEST(TelnetCodecTest, OutgoingIacIsDoubledAndABareCarriageReturnGetsItsNul) {
  TelnetCodec codec;
  std::string out;
  // 0xFF is doubled, "\r\n" stays, and the bare CR before "b" gains a NUL. The data NUL passes
  // through. The NUL after a chunk-ending CR depends on the next chunk: "d" gives it one, while
  // "\n" leaves "\r\n".
  codec.Encode("\xFF" "a\r\nb\rc"s + '\0' + "\r", out);
  codec.Encode("d\r", out);
  codec.Encode("\n", out);
  EXPECT_EQ(out, "\xFF\xFF" "a\r\nb\r"s + '\0' + "c" + '\0' + "\r" + '\0' + "d\r\n");
}

TEST(TelnetCodecTest, GarbageNeverBreaksTheDecoder) {
  // A fixed seed makes any failure repeat exactly.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 9);
  const char specials[] = {IAC, DO, DONT, WILL, WONT, SB, SE, '\r', '\0', '\n'};
  // There are 200 rounds of 20 chunks of 64 bytes, and about 4 bytes in 10 come from `specials`.
  // Nothing is checked but that Decode returns without crashing or throwing.
  for (int round = 0; round < 200; ++round) {
    TelnetCodec codec;
    std::string data, replies;
    for (int chunk = 0; chunk < 20; ++chunk) {
      std::string in;
      for (int i = 0; i < 64; ++i)
        in.push_back(pick(gen) < 4 ? specials[pick(gen)] : static_cast<char>(byte(gen)));
      codec.Decode(in, data, replies);
    }
    // A long subnegotiation that never ends must not grow without bound either.
    codec.Decode(""s + IAC + SB + TTYPE + std::string(100000, 'x'), data, replies);
    codec.Decode("ok", data, replies);
  }
}

// ---- the serial device ----

TEST(TransportOptionsTest, SerialDeviceFromPortOrEnvironment) {
  // Ports count from 1, so port 1 is ttyS0 and port 0 without a path gives "". A non-empty path
  // wins over the port; an empty one does not.
  EXPECT_EQ(SerialDevicePath(1, nullptr), "/dev/ttyS0");
  EXPECT_EQ(SerialDevicePath(4, ""), "/dev/ttyS3");
  EXPECT_EQ(SerialDevicePath(0, nullptr), "");
  EXPECT_EQ(SerialDevicePath(2, "/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(SerialDevicePath(0, "/dev/pts/9"), "/dev/pts/9");
  EXPECT_TRUE(MakeTransport({}, "/dev/ttyUSB0")->IsSerial());
  EXPECT_FALSE(MakeTransport({TransportKind::kStdio, -1, false}, "")->IsSerial());
}

// ---- inherited socket ----

TEST_F(TransportTest, SocketCarriesTelnetBothWays) {
  SocketPair sp;
  // Telnet is on unless the second argument says otherwise; the offer in the flushed output shows
  // it.
  SocketTransport t(sp.door());
  ASSERT_TRUE(t.Open());
  Watch(t);

  t.Send("\x1b[1;1fHi\xFF\r\n");
  t.Send("\rX");
  // After a 20 ms look, nothing has reached the peer, because Send only buffers.
  EXPECT_EQ(ReadAvailable(sp.far(), 20), "") << "output waits in the buffer until a flush";
  t.Flush();
  // The offer comes first. Then the text follows with 0xFF doubled, "\r\n" kept, and the lone CR
  // from the second Send given a NUL before "X".
  EXPECT_EQ(ReadAvailable(sp.far()),
            ""s + IAC + WILL + ECHO_OPT + IAC + WILL + SGA_OPT + "\x1b[1;1fHi\xFF\xFF\r\n\r" + '\0' +
                "X")
      << "the door's offer goes first";

  // The caller sends DO ECHO, "q", WILL NAWS, a doubled IAC, CR NUL, a NAWS subnegotiation and
  // "y\r\n".
  WriteAll(sp.far(), ""s + IAC + DO + ECHO_OPT + "q" + IAC + WILL + NAWS + IAC + IAC + "\r" +
                         '\0' + IAC + SB + NAWS + '\0' + 'P' + '\0' + '\x18' + IAC + SE + "y\r\n");
  // Five characters remain: CR NUL and CR LF each become one CR. The negotiations and the
  // subnegotiation are gone.
  EXPECT_EQ(Receive(t, 5), "q\xFF\ry\r");
  EXPECT_EQ(ReadAvailable(sp.far()), ""s + IAC + DONT + NAWS) << "DO ECHO agrees with the offer";
  EXPECT_FALSE(t.CarrierLost());
  EXPECT_EQ(events, 0);
  t.Close();
  // The descriptor belongs to the BBS: still open, and the stream can be opened again.
  EXPECT_NE(fcntl(sp.door(), F_GETFD), -1);
  EXPECT_TRUE(t.Open());
}

TEST_F(TransportTest, RawSocketPassesEveryByteUnchanged) {
  SocketPair sp;
  SocketTransport t(sp.door(), /*telnet=*/false);
  ASSERT_TRUE(t.Open());
  std::string all;
  // All 256 byte values, including IAC, CR and NUL, which a telnet stream would alter.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  t.Send(all);
  t.Flush();
  EXPECT_EQ(ReadAvailable(sp.far()), all);
  WriteAll(sp.far(), all);
  EXPECT_EQ(Receive(t, 256), all);
}

TEST_F(TransportTest, ClosedFarEndIsCarrierLossRaisedOnce) {
  // By the side that notices: a waiting-character check, or a send.
  for (bool by_send : {false, true}) {
    SocketPair sp;
    SocketTransport t(sp.door());
    ASSERT_TRUE(t.Open());
    events = 0;
    Watch(t);
    WriteAll(sp.far(), "ab");
    sp.CloseFar();
    if (by_send) {
      // 100000 bytes exceeds the buffer, so Send must write now. The write then fails on the
      // closed peer; SIGPIPE is ignored in SetUp, so the process survives.
      t.Send(std::string(100000, 'x'));  // more than the buffer: it must be written now
    } else {
      while (t.CharWaiting()) t.ReadChar();  // what arrived before the hang-up is readable
    }
    EXPECT_EQ(events, 1) << by_send;
    EXPECT_TRUE(t.CarrierLost());
    // After the loss, no further input is reported.
    EXPECT_FALSE(t.CharWaiting());
    t.Send("more");
    t.Flush();
    EXPECT_EQ(events, 1) << "raised once";
    t.Close();
    EXPECT_FALSE(t.CarrierLost()) << "no carrier is reported while closed";
  }
}

TEST_F(TransportTest, CarrierLossHandlerMayThrowOutOfTheCall) {
  SocketPair sp;
  SocketTransport t(sp.door());
  ASSERT_TRUE(t.Open());
  // The handler's exception propagates out of whichever transport call noticed the loss.
  t.SetCarrierLossHandler([] { throw 42; });
  t.EnableCarrierLossEvent(true);
  sp.CloseFar();
  EXPECT_THROW(t.CharWaiting(), int);
  // The event is found switched off after the throw.
  EXPECT_FALSE(t.CarrierLossEventEnabled());
  t.Close();
}

TEST_F(TransportTest, SocketThatIsNotOpenCannotBeOpened) {
  SocketTransport none(-1);
  EXPECT_FALSE(none.Open());
  // dup then close yields a descriptor number that no longer refers to an open file.
  int fd = dup(0);
  close(fd);
  SocketTransport closed(fd);
  EXPECT_FALSE(closed.Open());
}

// ---- standard input and output ----

TEST_F(TransportTest, StdioOnAPtyIsRawWhileOpenAndRestoredAfter) {
  Pty pty;
  // The pty starts in canonical mode, so the raw switch is observable.
  ASSERT_TRUE(pty.original.c_lflag & ICANON);
  {
    // Input and output share the slave, as a terminal on standard input and output does.
    StdioTransport t(pty.slave, pty.slave);
    ASSERT_TRUE(t.Open());
    termios raw = pty.Now();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&pty.original));

    t.Send("line\r\n\xFF\x03");
    t.Flush();
    // 0xFF passes unchanged because stdio has telnet off unless SetTelnet is called. Without
    // OPOST, "\n" is not turned into "\r\n".
    EXPECT_EQ(ReadAvailable(pty.master), "line\r\n\xFF\x03") << "no output processing";
    // With ISIG off, Ctrl-C and Ctrl-Z arrive as data. With ICANON off, CR is delivered at once
    // without waiting for a line.
    WriteAll(pty.master, "k\r\x03\x1a\xFF");
    EXPECT_EQ(Receive(t, 5), "k\r\x03\x1a\xFF") << "no line editing, no signals";
    t.Close();
    EXPECT_TRUE(SameTermios(pty.Now(), pty.original));
    // Flags of the descriptor are handed back too.
    EXPECT_EQ(fcntl(pty.slave, F_GETFL) & O_NONBLOCK, 0);

    // Reopened and left open, so the destructor must restore the settings on its own.
    ASSERT_TRUE(t.Open());
  }  // destroyed while open: restored all the same
  EXPECT_TRUE(SameTermios(pty.Now(), pty.original));
}

TEST_F(TransportTest, StdioPtyHangUpIsCarrierLoss) {
  Pty pty;
  StdioTransport t(pty.slave, pty.slave);
  ASSERT_TRUE(t.Open());
  Watch(t);
  // Closing the master is the only hang-up here; the test raises no signal.
  pty.CloseMaster();
  EXPECT_FALSE(t.CharWaiting());
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(t.CarrierLost());
  t.Close();
}

// First, the input pipe reaching end of file ends the call. Second, the reader of the output pipe
// going away ends it.
TEST_F(TransportTest, StdioOnPipesEndsAtEndOfFileOrAtAClosedReader) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  {
    StdioTransport t(in[0], out[1]);
    ASSERT_TRUE(t.Open());
    t.Send("hello");
    t.Flush();
    EXPECT_EQ(ReadAvailable(out[0]), "hello");
    WriteAll(in[1], "x");
    close(in[1]);
    // The byte written before the close is still delivered before the end of file counts as loss.
    EXPECT_EQ(Receive(t, 1), "x");
    EXPECT_TRUE(t.CarrierLost());
  }
  int in2[2];
  ASSERT_EQ(pipe(in2), 0);
  {
    StdioTransport t(in2[0], out[1]);
    ASSERT_TRUE(t.Open());
    Watch(t);
    close(out[0]);  // nobody reads the caller's side any more
    // The loss is seen before anything is written to the closed pipe.
    EXPECT_TRUE(t.CarrierLost());
    t.Send("x");
    EXPECT_EQ(events, 1);
  }
  // out[0] and in[1] were closed above.
  for (int fd : {in[0], out[1], in2[0], in2[1]}) close(fd);
}

TEST_F(TransportTest, StdioWithTelnet) {
  SocketPair sp;
  // One socket serves as both descriptors. SetTelnet must come before Open, since it takes effect
  // from the next Open.
  StdioTransport t(sp.door(), sp.door());
  t.SetTelnet(true);
  ASSERT_TRUE(t.Open());
  WriteAll(sp.far(), ""s + IAC + DO + ECHO_OPT + "a\r" + '\0');
  EXPECT_EQ(Receive(t, 2), "a\r");
  t.Send("\xFF");
  t.Flush();
  // The offer precedes the doubled IAC, just as on the socket transport.
  EXPECT_EQ(ReadAvailable(sp.far()), ""s + IAC + WILL + ECHO_OPT + IAC + WILL + SGA_OPT + IAC + IAC);
}

// ---- serial device ----

TEST_F(TransportTest, PtyStandsInForTheSerialDevice) {
  Pty pty;
  // A port that hangs up when it is closed, as Linux sets serial ports up.
  pty.original.c_cflag |= HUPCL;
  tcsetattr(pty.slave, TCSANOW, &pty.original);
  termios foundWithoutHangUp = pty.original;
  foundWithoutHangUp.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  // Opened by path, as a serial device is.
  SerialTransport t(pty.path);
  EXPECT_TRUE(t.IsSerial());
  ASSERT_TRUE(t.Open());
  termios raw = pty.Now();
  EXPECT_EQ(raw.c_cflag & HUPCL, 0u) << "closing it again must not drop DTR";
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // Software and hardware flow control must both be switched on.
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(raw.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&pty.original)) << "the line speed is left alone";

  t.Send("COM\r\n\xFF");
  t.Flush();
  EXPECT_EQ(ReadAvailable(pty.master), "COM\r\n\xFF");
  WriteAll(pty.master, "r\r");
  EXPECT_EQ(Receive(t, 2), "r\r");
  EXPECT_FALSE(t.CarrierLost()) << "a pty has no modem lines: no DCD means nothing";

  // The idle port reset closes and reopens the device: the caller keeps the carrier.
  t.Close();
  // Close restores the settings except HUPCL, which stays cleared so the port does not hang up the
  // caller.
  EXPECT_TRUE(SameTermios(pty.Now(), foundWithoutHangUp)) << "as found, but no hang-up";
  ASSERT_TRUE(t.Open());
  Watch(t);
  // After a reopen, closing the master still counts as a hang-up and raises the event once.
  pty.CloseMaster();
  EXPECT_FALSE(t.CharWaiting());
  EXPECT_EQ(events, 1);
  t.Close();
}

TEST_F(TransportTest, MissingSerialDeviceDoesNotOpen) {
  // A missing device and an empty path both fail to open. A transport that never opened reports no
  // carrier loss.
  SerialTransport t("/dev/nonexistent-asphalt-port");
  EXPECT_FALSE(t.Open());
  SerialTransport none("");
  EXPECT_FALSE(none.Open());
  EXPECT_FALSE(none.CarrierLost());
}

// ---- signals and waits ----

TEST_F(TransportTest, HangupSignalIsCarrierLossAndWakesAPoll) {
  SocketPair sp;
  SocketTransport t(sp.door());
  ASSERT_TRUE(t.Open());
  Watch(t);
  ASSERT_GE(t.WakeFd(), 0);
  // Both signals count as hang-up. The flag is cleared and the event re-armed before each, so the
  // second signal is judged on its own.
  for (int sig : {SIGHUP, SIGTERM}) {
    ClearHangupSignal();
    events = 0;
    t.EnableCarrierLossEvent(true);
    ASSERT_EQ(raise(sig), 0);
    pollfd p{t.WakeFd(), POLLIN, 0};
    // The wake descriptor is readable right after the signal, so any poll that includes it
    // returns.
    EXPECT_EQ(poll(&p, 1, 0), 1);
    EXPECT_TRUE(HangupSignalled());
    EXPECT_TRUE(t.CarrierLost());
    t.Send("x");
    EXPECT_EQ(events, 1);
  }
  ClearHangupSignal();
  pollfd p{t.WakeFd(), POLLIN, 0};
  // Once the flag is cleared, the wake descriptor is no longer readable.
  EXPECT_EQ(poll(&p, 1, 0), 0);
}

TEST_F(TransportTest, SleepSendsWhatWaitsAndEndsEarlyOnHangUp) {
  SocketPair sp;
  SocketTransport t(sp.door(), false);
  ASSERT_TRUE(t.Open());
  t.Send("before the pause");
  SystemClock clock;
  // Even a 1 ms Sleep delivers output that was sent but never flushed.
  clock.Sleep(0.001);
  EXPECT_EQ(ReadAvailable(sp.far()), "before the pause");

  pid_t parent = getpid();
  // The child signals the parent after 100 ms. _exit leaves without running the exit handlers
  // copied from the parent.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(100 * 1000);
    kill(parent, SIGHUP);
    _exit(0);
  }
  auto start = std::chrono::steady_clock::now();
  clock.Sleep(5);
  double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  waitpid(child, nullptr, 0);
  // The 5-second Sleep must end within a second of starting.
  EXPECT_LT(waited, 1.0);
  EXPECT_TRUE(t.CarrierLost());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A pause ends at once when the caller's connection closes, however it closes: the event is
// raised from inside the pause, and a handler that ends the program leaves from there.
TEST_F(TransportTest, APauseEndsAtOnceWhenTheConnectionCloses) {
  SocketPair sp;
  Pty pty;
  int in[2], out[2], out2[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(out2), 0);
  SocketTransport socket(sp.door(), false);
  StdioTransport on_pty(pty.slave, pty.slave);
  StdioTransport pipes(in[0], out[1]);
  int in2[2];
  ASSERT_EQ(pipe(in2), 0);
  StdioTransport reader_gone(in2[0], out2[1]);
  // Each run pairs a transport with the action that makes its peer hang up.
  struct Run {
    const char* name;
    Transport& t;
    std::function<void()> hang_up;
  };
  std::vector<Run> runs = {
      {"socket closed", socket, [&] { sp.CloseFar(); }},
      {"pty master closed, no SIGHUP", on_pty, [&] { pty.CloseMaster(); }},
      {"end of the input pipe", pipes, [&] { close(in[1]); }},
      {"reader of the output pipe gone", reader_gone, [&] { close(out2[0]); }},
  };
  SystemClock clock;
  for (Run& run : runs) {
    SCOPED_TRACE(run.name);
    ASSERT_TRUE(run.t.Open());
    run.t.SetCarrierLossHandler([] { throw 7; });
    run.t.EnableCarrierLossEvent(true);
    // The hang-up comes 50 ms in, so it happens while Sleep is already waiting.
    std::thread hang_up([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      run.hang_up();
    });
    auto start = std::chrono::steady_clock::now();
    // The handler's throw leaves Sleep early.
    EXPECT_THROW(clock.Sleep(5), int);
    double waited = SecondsSince(start);
    // The thread is joined before the iteration ends; destroying a joinable std::thread calls
    // std::terminate.
    hang_up.join();
    EXPECT_LT(waited, 1.0) << "the 5-second pause went on";
    EXPECT_TRUE(run.t.CarrierLost());
    run.t.Close();
  }
  // in[1] and out2[0] were closed by the runs.
  for (int fd : {in[0], out[0], out[1], in2[0], in2[1], out2[1]}) close(fd);
}

TEST_F(TransportTest, KeysTypedDuringAPauseNeitherEndItNorGetLost) {
  SocketPair sp;
  SocketTransport t(sp.door(), false);
  ASSERT_TRUE(t.Open());
  Watch(t);
  SystemClock clock;
  // Keys arrive 20 ms into a 300 ms pause.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WriteAll(sp.far(), "yes\r");
  });
  auto start = std::chrono::steady_clock::now();
  clock.Sleep(0.3);
  typist.join();
  // The pause ran its full length (allowing 10 ms of slack), and the typed keys are still waiting
  // afterwards.
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(Receive(t, 4), "yes\r");
  // Only the pause's event: with the event off, a hang-up leaves the pause to run its time.
  t.EnableCarrierLossEvent(false);
  sp.CloseFar();
  start = std::chrono::steady_clock::now();
  clock.Sleep(0.2);
  // With the event off, the hang-up leaves the 200 ms pause to run out.
  EXPECT_GE(SecondsSince(start), 0.19);
  EXPECT_TRUE(t.CarrierLost());
}

// A caller who takes no output: the send gives up after the send limit, the caller counts as
// gone (as stalled, so the door can tell it from a hang-up), and nothing waits again.
TEST_F(TransportTest, OutputNobodyTakesEndsTheCallAfterTheSendLimit) {
  SocketPair sp;
  int small = 4096;
  // Small socket buffers make the connection fill after a few kilobytes.
  setsockopt(sp.door(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(sp.far(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  SocketTransport t(sp.door(), false);
  ASSERT_TRUE(t.Open());
  t.SetSendLimit(0.2);
  Watch(t);
  t.Send("hello");
  t.Flush();
  EXPECT_FALSE(t.SendStalled()) << "output that leaves does not count";
  EXPECT_EQ(ReadAvailable(sp.far()), "hello");

  auto start = std::chrono::steady_clock::now();
  // Sends 8192-byte blocks until the event fires, at most 100 of them: far more than the buffers
  // hold.
  for (int i = 0; i < 100 && events == 0; ++i) t.Send(std::string(8192, 'x'));
  t.Flush();
  double waited = SecondsSince(start);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(t.SendStalled());
  EXPECT_TRUE(t.CarrierLost());
  // The give-up time is at least the 0.2 s limit and well under 2 s.
  EXPECT_GE(waited, 0.19);
  EXPECT_LT(waited, 2.0);
  start = std::chrono::steady_clock::now();
  t.Send(std::string(100000, 'y'));
  t.Flush();
  t.Close();
  // Sending, flushing and closing all return at once after the stall; Close does not spend its
  // flush wait on this caller.
  EXPECT_LT(SecondsSince(start), 0.1) << "once stalled, nothing waits for the caller again";
  EXPECT_EQ(events, 1);

  // A slow reader who keeps taking output is no stalled one, however long the whole takes.
  SocketPair slow;
  setsockopt(slow.door(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(slow.far(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  SocketTransport u(slow.door(), false);
  ASSERT_TRUE(u.Open());
  u.SetSendLimit(0.5);
  // The reader takes at most 1024 bytes every 20 ms. So 60000 bytes take at least about 59 × 20 ms
  // ≈ 1.2 s, past the 0.5 s limit, yet every wait sees bytes leave.
  const size_t total = 60000;
  std::thread reader([&] {
    size_t got = 0;
    char buf[1024];
    while (got < total) {
      ssize_t n = read(slow.far(), buf, sizeof buf);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  start = std::chrono::steady_clock::now();
  u.Send(std::string(total, 'z'));
  u.Flush();
  // Joined before the checks, so all output has been read when the flags are tested.
  reader.join();
  EXPECT_GT(SecondsSince(start), 0.5) << "the test needs a send longer than the limit";
  EXPECT_FALSE(u.SendStalled());
  EXPECT_FALSE(u.CarrierLost());
  u.Close();
}

}  // namespace
}  // namespace ak
