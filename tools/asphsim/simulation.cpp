/*
 * Sets up and runs the simulation: ParseSimOptions fills SimOptions from the command line, then
 * RunSimulation checks the game directory, builds the configuration text with the command-line
 * limits, makes one PlayerRun per strategy and index, and copies the game into one scratch
 * directory per thread. Each thread's RunWorker plays its share of players day by day against the
 * real door through a StrategyCaller, and reads each player's record after every call into a
 * DaySample. Players are dealt to threads round-robin, and each call's seed comes only from the
 * seed, strategy, player and day, so the thread count does not change the figures. The scratch
 * directory is removed when RunSimulation returns or throws.
 */
#include "tools/asphsim/simulation.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "game/game.h"
#include "game/player.h"
#include "kit/door.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/random.h"

#ifndef AK_INSTALLED_DATA_DIR
// DefaultGameDirectory falls back to this when the current directory holds no game; a build can
// define it to point elsewhere.
#define AK_INSTALLED_DATA_DIR "/usr/local/share/asphalt"
#endif

namespace ak::sim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDropFile = "DOOR.SYS";
constexpr const char* kErrorLog = "PLIGHT.ERR";
constexpr int kMaxPlayers = 99999;  // names carry five digits
// Upper bound that ParseSimOptions accepts for --days.
constexpr int kMaxDays = 3650;

const char* const kLimitNames[5] = {"fights", "robberies", "boss-visits", "hands", "talks"};

// Accepts only a base-10 number that fills the whole text and lies in [lo, hi]: "12" gives 12,
// while "", "12x" and out-of-range values give nullopt. strtol still lets leading spaces and a
// sign through, and on overflow it clamps, which the range check then rejects.
std::optional<long> WholeNumber(const std::string& text, long lo, long hi) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The files a game directory holds that a fresh game needs: screens, tables and the
// configuration. The players, the wall, the winner and the bulletins stay behind.
bool IsGameData(const std::string& name) {
  // The name is lower-cased before the checks, so PLAYER.DAT and Main.ANS are judged like their
  // lower-case forms.
  std::string n = fs::path(name).filename().string();
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "player.dat" || n == "wall.dat" || n == "lastwin.dat") return false;
  return n.ends_with(".ans") || n.ends_with(".dat") || n == "asphalt.cfg";
}

// A scratch directory removed with everything in it at the end of the run.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the XXXXXX in place, so pattern ends up holding the real directory name; an
    // empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/asphsim.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory in " + pattern);
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    // The error_code keeps the destructor from throwing, including while an exception from the run
    // unwinds through it.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Splits on CR, LF or CRLF, each counting as one break: "a\r\nb\n" gives {"a","b"} and "a\n\nb"
// gives {"a","","b"}. A final piece with no break after it is kept only when it is not empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += text[i];
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The configuration the scratch games use: the sysop's file (or the game directory's) with
// the limits given on the command line put on lines 5-9.
std::string Configuration(const SimOptions& o, const std::string& gameDir) {
  const std::string from = o.config.empty() ? gameDir + "/asphalt.cfg" : o.config;
  Files files(".");
  std::optional<std::string> text = files.Read(from);
  if (!text) {
    throw std::runtime_error(from + ": no such file" +
                             (o.config.empty() ? " (give one with --config FILE)" : ""));
  }
  std::vector<std::string> lines = Lines(*text);
  // A shorter file is padded with empty lines so that lines[4] to lines[8] exist. Limits not given
  // keep the file's value; for example --hands 3 only replaces lines[7].
  if (lines.size() < 9) lines.resize(9);
  for (size_t i = 0; i < 5; ++i) {
    if (o.limits[i]) lines[4 + i] = std::to_string(*o.limits[i]);
  }
  std::string out;
  // Written back with CRLF after every line, whatever breaks the file used.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Copies only top-level regular files that IsGameData accepts, skips the configuration, then
// writes the text built by Configuration in its place. create_directory and copy_file throw on
// failure, while an iteration error leaves the loop empty and is reported after it.
void MakeGameCopy(const std::string& gameDir, const std::string& dir, const std::string& config) {
  fs::create_directory(dir);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(gameDir, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || !IsGameData(name) || Upper(name) == "ASPHALT.CFG") continue;
    fs::copy_file(e.path(), fs::path(dir) / name);
  }
  if (ec) throw std::runtime_error(gameDir + ": " + ec.message());
  Files(dir).ReplaceWhole("asphalt.cfg", config);
}

// A caller's DOOR.SYS: a remote caller with ANSI and ten hours left; the sysop's screen is
// off (nobody watches a simulation, and the door need not draw it).
std::string DoorSys(const std::string& name, int record) {
  // Only the name (in two places) and the record number change from call to call; every other line
  // is the same for every caller.
  const std::string lines[52] = {
      "COM1:", "38400", "8", "1", "38400", "N", "N", "N", "N", name, "Simulated", "000-000-0000",
      "000-000-0000", "SECRET", "100", "1", "01/01/27", "36000", "600", "GR", "25", "N", "1",
      "1", "01/01/99", std::to_string(record), "Z", "0", "0", "0", "999999", "01/01/80",
      "C:\\MAIN\\", "C:\\GEN\\", "SYSOP", name, "00:05", "Y", "Y", "Y", "7", "256", "01/01/80",
      "03:29", "03:29", "9999", "0", "0", "0", "None", "0", "0"};
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Game day d (from 1) at nine in the morning.
DateTime DayTime(int day) {
  using namespace std::chrono;
  // Day 1 is the base date and each later day adds one calendar day, so month and year ends roll
  // over through chrono; day 32 falls 31 days after day 1.
  year_month_day ymd{sys_days{year{2027} / January / 4} + days{day - 1}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), 9, 0, 0};
}

// Scrambles all 64 bits so that inputs differing by one give unrelated outputs; CallSeed chains it
// over each part of the seed.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Each call's draws depend only on the seed, the player and the day, so the figures do not
// depend on how the players are shared out between threads.
uint32_t CallSeed(uint32_t seed, StrategyKind kind, int player, int day) {
  // Each part is folded in under its own Mix, so the order matters and swapping player and day
  // generally gives a different seed.
  uint64_t x = Mix(seed);
  x = Mix(x ^ static_cast<uint64_t>(kind));
  x = Mix(x ^ static_cast<uint64_t>(player));
  x = Mix(x ^ static_cast<uint64_t>(day));
  return static_cast<uint32_t>(x);
}

std::string PlayerName(const PlayerRun& p) {
  char buf[40];
  // Strategy careful with index 7 gives "SIM CAREFUL 00007". This is the name written to the drop
  // file and later searched for in the player file.
  std::snprintf(buf, sizeof buf, "SIM %s %05d", Upper(StrategyName(p.kind)).c_str(), p.index);
  return buf;
}

std::string PlayerAlias(const PlayerRun& p) {
  std::string name = StrategyName(p.kind);
  // Only the first letter is raised, so careful with index 7 gives "Careful00007", the answer
  // given to the alias prompt.
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%05d", name.c_str(), p.index);
  return buf;
}

// Plays every day of the players given, in its own copy of the game.
void RunWorker(const std::string& dir, const std::vector<PlayerRun*>& mine, const SimOptions& o,
               std::atomic<long>& playerDaysDone) {
  // Each worker has its own clock, console and files rooted in its own game copy. The clock is
  // moved to the call's day before every call.
  FakeClock clock(DayTime(1));
  SystemRandom random;
  Console console;
  Files files(dir);
  Platform platform{clock, random, console, files, nullptr};
  std::vector<StrategyCaller> callers;
  callers.reserve(mine.size());
  // callers[i] and record[i] belong to mine[i]. A caller lives across all days, so what it has
  // learnt (status, prices, level costs) carries from one call to the next.
  for (PlayerRun* p : mine) callers.emplace_back(p->kind, PlayerAlias(*p));
  // Cached record number in the player file per player. 0 means not found yet, and the search is
  // repeated after each call until it succeeds.
  std::vector<int32_t> record(mine.size(), 0);

  for (int day = 1; day <= o.days; ++day) {
    for (size_t i = 0; i < mine.size(); ++i) {
      PlayerRun& p = *mine[i];
      StrategyCaller& caller = callers[i];
      // A winner stops calling. Its last sample is repeated with playing set to false, so days
      // keeps one entry per game day and the progress count still advances.
      if (p.wonOnDay != 0) {
        DaySample kept = p.days.back();
        kept.died = false;
        kept.playing = false;
        p.days.push_back(kept);
        ++playerDaysDone;
        continue;
      }
      const std::string name = PlayerName(p);
      clock.Set(DayTime(day));
      // The drop file is rewritten before every call with this player's name and record.
      files.ReplaceWhole(kDropFile, DoorSys(name, p.index));
      caller.StartCall();
      // The caller is the transport only for this call. Door and Game are built and destroyed
      // inside the braces before it is detached.
      platform.transport = &caller;
      auto started = std::chrono::steady_clock::now();
      {
        Door door(platform);
        Game game(door);
        // A fixed seed per call makes each call's draws the same on every run with the same
        // options.
        game.SeedOverride = CallSeed(o.seed, p.kind, p.index, day);
        try {
          // A ProgramExit out of the game ends only this call; any other exception leaves
          // RunWorker and is stored by RunSimulation's thread.
          game.GameStartup(kDropFile);
        } catch (const ProgramExit&) {
        }
      }
      platform.transport = nullptr;
      p.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ++p.calls;
      p.unreadPrompts += caller.unread_prompts();
      // said_goodbye looks for the game's closing text, so a keyboard timeout or error ending
      // counts as cut short.
      if (!caller.said_goodbye()) ++p.callsCutShort;
      // A run-time error ends a call through the game's error trap, which logs it.
      if (std::optional<std::string> log = files.Read(kErrorLog); log && !log->empty()) {
        ++p.callsEndedByError;
        std::string line = log->substr(0, log->find_first_of("\r\n"));
        if (p.lastError.empty()) p.lastError = line;
        // Removed so that the next call's check sees only its own errors.
        files.Remove(kErrorLog);
      }

      DaySample sample;
      RecordFile f = RecordFile::Open(files, kPlayerFile);
      // SearchPlayer is assumed to return 0 when the name is absent; the fields then keep
      // DaySample's defaults.
      if (record[i] == 0) record[i] = SearchPlayer(f, CountPlayers(f), name);
      if (record[i] != 0) {
        PlayerRecord r = ReadPlayer(f, record[i]);
        sample.points = r.Points;
        sample.money = r.Money;
        sample.level = r.Level;
        // A death counts only when the kill flag is set and the record's last date is this game
        // day, so an older kill is not counted again.
        sample.died = r.KilledToday == "Y" && r.LastDate == TodayString(clock);
      }
      if (caller.won()) {
        // The game started the winner over; the day ends with what the winner had.
        p.wonOnDay = day;
        // If the caller never read a status, the sample keeps what the record showed.
        if (caller.last_status()) {
          sample.points = caller.last_status()->points;
          sample.money = caller.last_status()->money;
          sample.level = caller.last_status()->level;
        }
      }
      p.days.push_back(sample);
      ++playerDaysDone;
    }
  }
}

}  // namespace

std::string SimHelpText() {
  return "Usage: asphsim [options]\n"
         "Plays the Asphalt Kings door headless: simulated players of each strategy call the\n"
         "real game once a game day, in a scratch copy of a game directory, and the figures\n"
         "of the run are printed.\n"
         "\n"
         "  --players P       players per strategy (default 100)\n"
         "  --days D          game days (default 60)\n"
         "  --seed S          seed of the draws; the same seed gives the same figures (default 1)\n"
         "  --strategy NAME   careful, reckless, gambler or all (default all); may be repeated\n"
         "  --svg FILE        also write a chart (days to win, median points by day) as SVG\n"
         "  --config FILE     take the daily limits from this asphalt.cfg\n"
         "  --game DIR        the game directory to copy (default: the current directory when\n"
         "                    it holds a game, else the installed screens and tables)\n"
         "  --fights N  --robberies N  --boss-visits N  --hands N  --talks N\n"
         "                    daily limits, over those of the configuration\n"
         "  --jobs N          threads (default 2); the figures do not depend on it\n"
         "  --help            this text;  --version: the version\n"
         "\n"
         "Strategies: careful heals below 60% health, runs from a punk below 45%, buys the\n"
         "best gear it can afford, pays the police before robbing from level 3, recruits,\n"
         "goes up a level as soon as it can and guesses the Boss's number by halving;\n"
         "reckless does the same but never heals or runs (and robs unprotected); gambler is\n"
         "careful and also plays every blackjack hand, staking a quarter of its money.\n";
}

std::string DefaultGameDirectory() {
  Files here(".");
  if (here.Exists("weapons.dat") && here.Exists("main.ans")) return ".";
  return AK_INSTALLED_DATA_DIR;
}

// Reads options in order and stops at the first error, returning its text; o keeps whatever was
// set before that point. A value comes either after '=' (--days=30) or as the next argument
// (--days 30). --help and --version never take one, and a word that does not start with -- is
// refused.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& o) {
  bool strategyGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    if (size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    if (name == "--version" || name == "-V") {
      o.version = true;
      continue;
    }
    if (!name.starts_with("--")) return "unexpected argument: " + args[i];
    if (!inlineValue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      value = args[++i];
    }
    // Parses value into a field of any integer type. For --seed the range 0..4294967295 is exactly
    // that of uint32_t, so the cast cannot wrap.
    auto number = [&](long lo, long hi, auto& field) -> std::string {
      std::optional<long> v = WholeNumber(value, lo, hi);
      if (!v) {
        return name + ": " + value + " is not a whole number from " + std::to_string(lo) +
               " to " + std::to_string(hi);
      }
      field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
      return "";
    };
    std::string error;
    if (name == "--players") {
      error = number(1, kMaxPlayers, o.players);
    } else if (name == "--days") {
      error = number(1, kMaxDays, o.days);
    } else if (name == "--seed") {
      error = number(0, 4294967295L, o.seed);
    } else if (name == "--jobs") {
      error = number(1, 64, o.jobs);
    } else if (name == "--svg") {
      o.svg = value;
    } else if (name == "--config") {
      o.config = value;
    } else if (name == "--game") {
      o.game = value;
    } else if (name == "--strategy") {
      // The first --strategy drops the default list; later ones add to it, ignoring repeats, and
      // "all" puts every strategy back.
      if (!strategyGiven) o.strategies.clear();
      strategyGiven = true;
      if (value == "all") {
        o.strategies.assign(kAllStrategies.begin(), kAllStrategies.end());
      } else if (std::optional<StrategyKind> k = StrategyByName(value)) {
        if (std::find(o.strategies.begin(), o.strategies.end(), *k) == o.strategies.end()) {
          o.strategies.push_back(*k);
        }
      } else {
        error = "--strategy: no strategy called " + value + " (careful, reckless, gambler, all)";
      }
    } else {
      bool known = false;
      for (size_t l = 0; l < 5; ++l) {
        if (name == std::string("--") + kLimitNames[l]) {
          int v = 0;
          error = number(0, 32767, v);
          o.limits[l] = v;
          known = true;
        }
      }
      if (!known) error = "unknown option: " + name;
    }
    if (!error.empty()) return error;
  }
  // Always in the same order, whatever the command line's.
  std::vector<StrategyKind> ordered;
  // Rebuilt in kAllStrategies' order, which also drops anything not in that list.
  for (StrategyKind k : kAllStrategies) {
    if (std::find(o.strategies.begin(), o.strategies.end(), k) != o.strategies.end()) {
      ordered.push_back(k);
    }
  }
  o.strategies = ordered;
  return "";
}

SimResult RunSimulation(const SimOptions& options,
                        const std::function<void(long, long)>& progress) {
  auto started = std::chrono::steady_clock::now();
  SimResult result;
  result.options = options;
  const std::string gameDir = options.game.empty() ? DefaultGameDirectory() : options.game;
  // Checked first, so a wrong --game fails with this message before any copying.
  if (!Files(".").Exists(gameDir + "/weapons.dat")) {
    throw std::runtime_error(gameDir + " is no game directory (no weapons.dat); give one with --game DIR");
  }
  const std::string config = Configuration(options, gameDir);

  for (StrategyKind k : options.strategies) {
    for (int i = 1; i <= options.players; ++i) {
      PlayerRun p;
      p.kind = k;
      p.index = i;
      // Reserved up front because RunWorker pushes exactly one sample per day.
      p.days.reserve(static_cast<size_t>(options.days));
      result.players.push_back(std::move(p));
    }
  }

  // Created only after the directory and configuration checks have passed. Declared before the
  // threads, so it is destroyed after them and every copy is removed even when a worker's failure
  // is rethrown.
  ScratchDirectory scratch;
  // Never more threads than players: with 2 players and --jobs 8, only two copies are made.
  const int jobs = std::max(1, std::min<int>(options.jobs, static_cast<int>(result.players.size())));
  std::vector<std::vector<PlayerRun*>> shares(static_cast<size_t>(jobs));
  for (size_t i = 0; i < result.players.size(); ++i) {
    // Round-robin: with 2 jobs, players 0, 2, 4 and so on go to the first thread and 1, 3, 5 to
    // the second. result.players is not resized after this, so the pointers stay valid.
    shares[i % static_cast<size_t>(jobs)].push_back(&result.players[i]);
  }
  std::vector<std::string> dirs;
  for (int j = 0; j < jobs; ++j) {
    dirs.push_back(scratch.path() + "/game" + std::to_string(j + 1));
    MakeGameCopy(gameDir, dirs.back(), config);
  }
  // Limits are read back from a copy, so the report shows what the game parses. Every copy got the
  // same configuration text.
  result.limits = ReadGameConfig(Files(dirs.front()));

  std::atomic<long> done{0};
  const long total = static_cast<long>(result.players.size()) * options.days;
  std::vector<std::exception_ptr> failures(static_cast<size_t>(jobs));
  std::atomic<int> running{jobs};
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) {
    // Exceptions are caught inside the thread, because one escaping a std::thread terminates the
    // program. They are stored per job and rethrown after every thread is joined.
    threads.emplace_back([&, j] {
      try {
        RunWorker(dirs[static_cast<size_t>(j)], shares[static_cast<size_t>(j)], options, done);
      } catch (...) {
        failures[static_cast<size_t>(j)] = std::current_exception();
      }
      --running;
    });
  }
  // Polled every 200 ms while any worker runs. One more call after the joins reports the final
  // count.
  while (running > 0) {
    if (progress) progress(done, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  for (std::thread& t : threads) t.join();
  if (progress) progress(done, total);
  for (const std::exception_ptr& f : failures) {
    // Only the first failure in job order is rethrown; any others are dropped.
    if (f) std::rethrow_exception(f);
  }
  result.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace ak::sim
