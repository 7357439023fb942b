// The door's side of the sysop's monitors: a Unix-domain socket per node in the "nodes"
// folder of the game directory, through which monitors (asphmon) list the node, watch the
// local screen and send the sysop's keys. Nothing here ever blocks the door: a monitor that
// stops reading keeps at most one message waiting, and once it reads again it gets every
// change since its last picture in one message.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/monitor_link.h"

namespace ak {

class MonitorServer {
 public:
  // `dir` is the game directory; its "nodes" folder holds the sockets.
  explicit MonitorServer(std::string dir = ".");
  ~MonitorServer();
  MonitorServer(const MonitorServer&) = delete;
  MonitorServer& operator=(const MonitorServer&) = delete;

  // Serves node `node` from now on. False (and nothing served) when the folder is not the
  // door user's own, or another door that is still running serves that node; a socket left
  // behind by a door that died is replaced. error() says why.
  bool Listen(int node);
  bool listening() const { return listen_fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& socket_path() const { return path_; }

  // A descriptor that is readable whenever Serve has something to do; -1 when not listening.
  int WaitFd() const { return listening() ? epoll_fd_ : -1; }
  size_t monitors() const { return clients_.size(); }
  // Goes up whenever Serve took a connection or moved bytes: a wake-up that left it as it was
  // did nothing (a descriptor that stays ready without progress must not spin the door).
  uint64_t progress() const { return progress_; }

  // Never blocks. Takes new monitors (refusing other users), appends the keys they sent to
  // `keys`, and sends every monitor what changed of the status and, to those watching, of
  // `screen`. `status` is asked only when a monitor is there to be told.
  void Serve(const VirtualScreen& screen, const std::function<NodeStatus()>& status,
             std::vector<int>& keys);

  // The user id of a connected peer, -1 when unknown. A seam for tests of the refusal.
  std::function<int64_t(int fd)> peer_uid;

 private:
  struct Client {
    int fd = -1;
    MessageReader reader;
    std::string pending;  // bytes of one message the monitor has not taken yet
    bool watching = false;
    bool has_picture = false;
    ScreenPicture seen;   // what the monitor has, once `pending` has gone
    bool has_status = false;
    NodeStatus told;
    bool wants_out = false;  // epoll also waits for room to write
  };

  void Accept();
  // False when the client is gone.
  bool ReadFrom(Client& c, std::vector<int>& keys);
  bool Flush(Client& c);
  void Drop(size_t index);
  void WatchWritable(Client& c, bool on);

  std::string dir_;
  std::string path_;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  std::string error_;
  std::vector<Client> clients_;
  uint64_t progress_ = 0;
};

}  // namespace ak
