// Everything the program touches of the operating system, in one bundle.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/transport.h"

namespace ak {

struct Platform {
  Clock& clock;
  Random& random;
  Console& console;
  Files& files;
  // The caller's stream; null until the door opens one (output then goes nowhere).
  Transport* transport = nullptr;
};

}  // namespace ak
