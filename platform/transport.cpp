#include "platform/transport.h"

#include <algorithm>
#include <vector>

namespace ak {
namespace {

std::vector<Transport*>& OpenTransports() {
  static std::vector<Transport*> list;
  return list;
}

}  // namespace

void RegisterOpenTransport(Transport* t) {
  auto& list = OpenTransports();
  if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}

void UnregisterOpenTransport(Transport* t) {
  auto& list = OpenTransports();
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

void FlushOpenTransports() {
  // Copy: a flush that finds the caller gone does not change the list, but stay safe.
  std::vector<Transport*> list = OpenTransports();
  for (Transport* t : list) t->Flush();
}

}  // namespace ak
