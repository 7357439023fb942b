/*
 * Plays the door as a scripted caller. The game writes its output through Send into screen_, and
 * when it asks for a key, CharWaiting or ReadChar runs Answer, which passes the gathered screen to
 * Decide and queues the keys it returns. Decide recognises prompts mostly by where the last
 * cursor-placing escape sequence left the cursor, and partly by visible text. MenuChoice picks the
 * main-menu action from the status read by ReadStatus, the level costs read by ReadLevelNeeds and
 * the shop prices learnt by ShopChoice. That knowledge and won_ survive StartCall, which resets
 * only the per-call flags.
 */
#include "tools/asphsim/strategy.h"

#include <algorithm>
#include <cctype>

namespace ak::sim {

namespace {

constexpr int kHealBelow = 60;   // health (%) under which a careful player heals
constexpr int kRunBelow = 45;    // health (%) under which a careful player runs from a punk
constexpr int kStandAt = 16;     // a blackjack total the gambler stands on, as the dealer does
constexpr int kBetShare = 4;     // the gambler stakes a quarter of the money on hand
constexpr int64_t kSafePayoff = 10000;  // paid to the police, a robbery is never busted
constexpr int kMemberPrice = 1000;
constexpr int kMaxGang = 10;
constexpr int kTopLevel = 10;
constexpr int kMenuChoicesPerCall = 5000;  // a player who has done this much goes home

// The door's probe is answered once per call with the fixed kProbeReply.
constexpr std::string_view kProbe = "\x1b[6n";
constexpr std::string_view kProbeReply = "\x1b[12;1R";

bool Has(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// Reads "ESC [ digits ; digits (f|H)" at `at`; the end of the sequence, or npos.
size_t ParsePlace(std::string_view s, size_t at, int& row, int& col) {
  // For "\x1b[12;5H" at 0 this sets row 12 and col 5 and returns 7. A missing number, separator or
  // final letter returns npos and leaves row and col unchanged.
  size_t i = at + 1;
  if (i >= s.size() || s[i] != '[') return std::string_view::npos;
  ++i;
  int r = 0, c = 0;
  size_t digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) r = r * 10 + (s[i++] - '0');
  if (i == digits || i >= s.size() || s[i] != ';') return std::string_view::npos;
  digits = ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) c = c * 10 + (s[i++] - '0');
  if (i == digits || i >= s.size() || (s[i] != 'f' && s[i] != 'H')) return std::string_view::npos;
  row = r;
  col = c;
  return i + 1;
}

// The end of the escape sequence that starts at `at` (ESC '[' parameters final letter).
size_t SequenceEnd(std::string_view s, size_t at) {
  // Skips to the first letter after ESC and an optional '['. With no letter it returns the size,
  // so callers never step past the end.
  size_t i = at + 1;
  if (i < s.size() && s[i] == '[') ++i;
  while (i < s.size() && !((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) ++i;
  return std::min(i + 1, s.size());
}

std::string Trimmed(std::string s) {
  // Trims spaces only; text made only of spaces gives "".
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

const char* StrategyName(StrategyKind k) {
  switch (k) {
    case StrategyKind::kCareful: return "careful";
    case StrategyKind::kReckless: return "reckless";
    case StrategyKind::kGambler: return "gambler";
  }
  // Reached only for a value outside the three kinds.
  return "";
}

std::optional<StrategyKind> StrategyByName(std::string_view name) {
  for (StrategyKind k : kAllStrategies) {
    // Exact, case-sensitive match, so "Careful" is not found.
    if (name == StrategyName(k)) return k;
  }
  return std::nullopt;
}

CursorPlace LastCursorPlace(std::string_view s) {
  // Walks back over ESC characters from the end and returns the first one that parses as a cursor
  // placement, with end just past it; colour and other sequences are passed over.
  size_t from = s.size();
  while (from > 0) {
    size_t esc = s.rfind('\x1b', from - 1);
    if (esc == std::string_view::npos) break;
    CursorPlace p;
    size_t end = ParsePlace(s, esc, p.row, p.col);
    if (end != std::string_view::npos) {
      p.end = end;
      return p;
    }
    from = esc;
  }
  return {};
}

std::optional<std::string> TextAt(std::string_view s, int row, int col) {
  // The key has no final letter, so looking for 5;2 also matches "\x1b[5;21H". ParsePlace's row
  // and column check rejects such near matches, and the search moves further back.
  const std::string key = "\x1b[" + std::to_string(row) + ";" + std::to_string(col);
  size_t from = s.size();
  while (from > 0) {
    size_t at = s.rfind(key, from - 1);
    if (at == std::string_view::npos) return std::nullopt;
    int r = 0, c = 0;
    size_t i = ParsePlace(s, at, r, c);
    if (i != std::string_view::npos && r == row && c == col) {
      std::string text;
      // Takes the text up to the end of the line and skips colour sequences inside it.
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') {
        if (s[i] == '\x1b') {
          size_t end = SequenceEnd(s, i);
          if (s[end - 1] != 'm') break;  // anything but a colour ends the text
          i = end;
          continue;
        }
        text += s[i++];
      }
      return text;
    }
    from = at;
  }
  return std::nullopt;
}

std::string VisibleText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\x1b') {
      // Drops every escape sequence, whatever its final letter.
      i = SequenceEnd(s, i);
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Takes the first run of digits, made negative only when a '-' directly precedes it: "Health:
// -12%" gives -12, and text without digits gives fallback. Reading stops once the value reaches
// 2^40, which keeps it far from int64 overflow.
int64_t FirstNumber(std::string_view text, int64_t fallback) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) continue;
    bool negative = i > 0 && text[i - 1] == '-';
    int64_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < (1LL << 40)) {
      v = v * 10 + (text[i++] - '0');
    }
    return negative ? -v : v;
  }
  return fallback;
}

StrategyCaller::StrategyCaller(StrategyKind kind, std::string alias)
    : kind_(kind), alias_(std::move(alias)) {
  // Reckless neither heals nor runs; only gambler plays blackjack.
  heals_ = kind != StrategyKind::kReckless;
  runs_ = kind != StrategyKind::kReckless;
  gambles_ = kind == StrategyKind::kGambler;
}

void StrategyCaller::StartCall() {
  // Resets only what belongs to one call; status_, prices, level costs, reserve_, the Boss range
  // and won_ carry over.
  screen_.clear();
  keys_.clear();
  unread_ = 0;
  probed_ = false;
  menuChoices_ = 0;
  statusFresh_ = false;
  readingStatus_ = readingLevel_ = false;
  playedBlackjack_ = false;
  shopChosen_ = false;
  healedThisEncounter_ = false;
  inBoss_ = false;
}

void StrategyCaller::Send(std::string_view bytes) {
  if (open_) screen_.append(bytes);
}

bool StrategyCaller::CharWaiting() {
  // Keys are worked out only when the game asks for one and none are queued.
  Answer();
  return !keys_.empty();
}

int StrategyCaller::ReadChar() {
  Answer();
  if (keys_.empty()) return -1;
  unsigned char c = static_cast<unsigned char>(keys_.front());
  keys_.pop_front();
  return c;
}

// screen_ is cleared at each decision, so this sees only output since the last answered prompt,
// which at the end of a call is the closing text.
bool StrategyCaller::said_goodbye() const { return Has(screen_, "Thank you for using"); }

void StrategyCaller::Answer() {
  // Waiting until no keys are queued means each decision sees all the output since the previous
  // one.
  if (!keys_.empty() || screen_.empty()) return;
  std::string keys = Decide(screen_);
  if (keys.empty()) {
    ++unread_;
    screen_.clear();  // waited on in vain; the door's keyboard timeout ends the call
    return;
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  // Cleared so the next decision judges only new output.
  screen_.clear();
}

std::string StrategyCaller::Decide(std::string_view s) {
  if (!probed_ && Has(s, kProbe)) {
    probed_ = true;
    return std::string(kProbeReply);
  }
  // The reset text counts as a win only during a Boss visit that MenuChoice started.
  if (inBoss_ && Has(s, "Reseting your stats")) won_ = true;

  const CursorPlace place = LastCursorPlace(s);
  const std::string after =
      VisibleText(place.end == std::string::npos ? s : s.substr(place.end));
  // The kit's Enter prompt leaves the cursor where it was before the prompt.
  const std::string recent = VisibleText(s.substr(s.size() > 240 ? s.size() - 240 : 0));
  // Any pending status or level screen is read before the key is pressed, since this is the screen
  // that shows it.
  if (Has(recent, "to Continue")) {
    if (readingStatus_) ReadStatus(s);
    if (readingLevel_) ReadLevelNeeds(s);
    return "\r";
  }
  if (Has(recent, "Would you like to see the Top Ten List")) return "n";
  if (Has(after, "Which Alias would you like to use")) return alias_ + "\r";
  if (Has(after, "How many would you like to recruit")) return std::to_string(wantRecruits_) + "\r";
  if (Has(after, "How much would you like to pay")) return std::to_string(wantPayoff_) + "\r";

  const int row = place.row, col = place.col;
  auto at = [&](int r, int c) { return row == r && col == c; };
  // Before any status has been read, the default Status stands in.
  const Status st = status_.value_or(Status{});

  if (at(19, 47)) return MenuChoice();
  if (at(8, 39)) return "y";    // would you like to play
  if (at(11, 67)) return "Y";   // is this the alias
  if (at(10, 40) || at(10, 43)) return "B";  // buy at the shop
  // One column per shop, 47 being weapons as passed to ShopChoice. A second prompt in the same
  // visit means the purchase was refused, so the caller leaves.
  if (at(15, 47) || at(15, 51)) {
    if (shopChosen_) return "0";  // refused: leave the shop
    shopChosen_ = true;
    return ShopChoice(s, col == 47);
  }
  if (at(15, 29)) return "Y";   // do you agree
  if (at(10, 50)) return "H";   // heal as much as possible
  if (at(12, 39)) return "R";   // rob the store
  if (at(11, 58)) {             // pay to go up a level
    readingLevel_ = false;
    needsLevel_ = 0;
    return "Y";
  }
  if (at(12, 51)) {  // a punk: fight, hospital or chicken out
    // With health 50, a careful caller heals once if it has 5 or more money, then fights if the
    // next reading is still 50. It chickens out only below 45, and the encounter flag is cleared
    // once it fights.
    int health = static_cast<int>(FirstNumber(TextAt(s, 5, 21).value_or(""), st.health));
    if (heals_ && health < kHealBelow) {
      if (!healedThisEncounter_ && st.money >= 5) {
        healedThisEncounter_ = true;
        return "H";
      }
      if (health < kRunBelow) return "C";
    }
    healedThisEncounter_ = false;
    return "F";
  }
  if (at(16, 56)) {  // attack or run
    // Unread health falls back to 100, which means attack.
    int health = static_cast<int>(FirstNumber(TextAt(s, 5, 21).value_or(""), 100));
    return runs_ && health < kRunBelow ? "R" : "A";
  }
  // Row 11 starts a fresh search over 1..20 with guess 10. After "Higher" the range is 11..20 and
  // the guess 15; after "Lower" it is 1..9 and the guess 5. If the hints empty the range, it
  // collapses to the last guess.
  if (col == 16 && (row == 11 || row == 13 || row == 15)) {  // the Boss's number
    if (row == 11) {
      bossLow_ = 1;
      bossHigh_ = 20;
    } else {
      std::string shown = VisibleText(s);
      if (Has(shown, "Lower")) bossHigh_ = bossGuess_ - 1;
      if (Has(shown, "Higher")) bossLow_ = bossGuess_ + 1;
      if (bossLow_ > bossHigh_) bossLow_ = bossHigh_ = std::clamp(bossGuess_, 1, 20);
    }
    bossGuess_ = (bossLow_ + bossHigh_) / 2;
    return std::to_string(bossGuess_) + "\r";
  }
  if (at(15, 48)) {  // the bar
    // Only one blackjack game per bar visit; MenuChoice clears the flag.
    if (gambles_ && !playedBlackjack_ && st.hands > 0) {
      playedBlackjack_ = true;
      return "P";
    }
    return "L";
  }
  if (at(9, 43)) {  // the bet
    std::optional<std::string> money = TextAt(s, 11, 28);
    if (!money) return "0\r";  // asked again after a refused bet: leave the table
    // Money 1000 gives a bet of 250, and the bet is never below 1.
    int64_t bet = std::max<int64_t>(1, FirstNumber(*money) / kBetShare);
    return std::to_string(bet) + "\r";
  }
  if (at(4, 72)) {  // hit or stand
    int total = static_cast<int>(FirstNumber(TextAt(s, 16, 69).value_or(""), 21));
    // An unread total falls back to 21, which means stand.
    return total < kStandAt ? "H" : "S";
  }
  // No known prompt: Answer counts it as unread and waits.
  return "";
}

std::string StrategyCaller::MenuChoice() {
  // Reaching the menu ends any visit in progress, so the per-visit flags are cleared.
  playedBlackjack_ = false;
  shopChosen_ = false;
  inBoss_ = false;
  if (won_ || ++menuChoices_ > kMenuChoicesPerCall) return "Q";
  // Every other choice first fetches the status screen, so each action is decided on fresh
  // figures; ReadStatus runs at the Enter prompt that follows.
  if (!statusFresh_ || !status_) {
    readingStatus_ = true;
    statusFresh_ = true;
    return "C";
  }
  statusFresh_ = false;  // whatever is done next changes the figures
  const Status& s = *status_;

  if (s.level < kTopLevel) {
    // needsLevel_ records which level the known costs belong to; after a level-up it no longer
    // matches, so the costs are read again.
    if (needsLevel_ != s.level) {
      readingLevel_ = true;  // go and look what the next level takes
      return "T";
    }
    if (s.points >= needPoints_ && s.money >= needMoney_) {
      readingLevel_ = true;
      return "T";
    }
  }
  // With the points for the next level, the money it takes is put aside.
  reserve_ = s.level < kTopLevel && s.points >= needPoints_ ? needMoney_ : 0;
  const int64_t spare = s.money - reserve_;

  if (heals_ && s.health < kHealBelow && s.money >= 5) return "H";
  // The Boss is visited only with a gang or at the top level.
  if (s.boss > 0 && (s.level == kTopLevel || s.gang > 0)) {
    inBoss_ = true;
    return "V";
  }
  if (gambles_ && s.hands > 0 && s.money > 0) return "G";
  // The caller visits a shop while its prices are still unknown, or when a higher-numbered item
  // than the one carried costs no more than spare. Items are matched by name, so an unknown
  // carried item counts as number 0.
  for (int shop = 0; shop < 2; ++shop) {
    const auto& price = shop == 0 ? weaponPrice_ : protectionPrice_;
    const auto& names = shop == 0 ? weaponName_ : protectionName_;
    const std::string& carried = shop == 0 ? s.weapon : s.protection;
    const char* key = shop == 0 ? "W" : "D";
    if (!pricesKnown_[shop]) return key;
    int carriedNumber = 0;
    for (int n = 1; n <= 5; ++n) {
      if (names[n] == carried) carriedNumber = n;
    }
    for (int n = carriedNumber + 1; n <= 5; ++n) {
      if (price[n] > 0 && price[n] <= spare) return key;
    }
  }
  // From level 3 the payoff is topped up to kSafePayoff: with 4000 already paid it asks to pay
  // 6000, if spare covers that.
  if (s.level >= 3 && s.payoff < kSafePayoff && s.robberies > 0 &&
      spare >= kSafePayoff - s.payoff) {
    wantPayoff_ = kSafePayoff - s.payoff;
    return "P";
  }
  if (s.gang < kMaxGang && spare >= kMemberPrice) {
    // With a gang of 7 and spare 5500 it recruits min(3, 5) = 3.
    wantRecruits_ = static_cast<int>(std::min<int64_t>(kMaxGang - s.gang, spare / kMemberPrice));
    return "R";
  }
  // Robs below level 3, once fully paid up, or at any level when reckless.
  if (s.robberies > 0 && (s.level < 3 || s.payoff >= kSafePayoff || !heals_)) return "K";
  if (s.fights > 0) {
    if (heals_ && s.health < kHealBelow) return "Q";  // too hurt and too poor: rest
    return "F";
  }
  return "Q";
}

// Reads item lines "n> name" at column 9 of rows 7-11 and their prices at column 55. It then finds
// the carried item from row 13 and the money from row 14. Rows that are missing or malformed keep
// the prices learnt earlier.
std::string StrategyCaller::ShopChoice(std::string_view s, bool weapons) {
  const int shop = weapons ? 0 : 1;
  auto& price = weapons ? weaponPrice_ : protectionPrice_;
  auto& names = weapons ? weaponName_ : protectionName_;
  for (int row = 7; row <= 11; ++row) {
    std::optional<std::string> entry = TextAt(s, row, 9);
    std::optional<std::string> cost = TextAt(s, row, 55);
    if (!entry || !cost) continue;
    size_t mark = entry->find('>');
    if (mark == std::string::npos) continue;
    int n = static_cast<int>(FirstNumber(entry->substr(0, mark)));
    if (n < 1 || n > 5) continue;
    names[n] = Trimmed(entry->substr(mark + 1));
    price[n] = FirstNumber(*cost);
  }
  pricesKnown_[shop] = true;
  std::string carried = Trimmed(TextAt(s, 13, 9).value_or(""));
  const std::string the = "Currently you have the ";
  carried = carried.starts_with(the) ? Trimmed(carried.substr(the.size())) : "";
  int carriedNumber = 0;
  for (int n = 1; n <= 5; ++n) {
    if (!carried.empty() && names[n] == carried) carriedNumber = n;
  }
  int64_t money = FirstNumber(TextAt(s, 14, 9).value_or(""));
  // Picks the highest-numbered item above the carried one that money minus reserve_ covers; "0"
  // buys nothing.
  for (int n = 5; n > carriedNumber; --n) {
    if (price[n] > 0 && price[n] <= money - reserve_) return std::to_string(n);
  }
  return "0";
}

// Every figure comes from a fixed screen cell; a cell that is missing reads as 0.
void StrategyCaller::ReadStatus(std::string_view s) {
  readingStatus_ = false;
  auto number = [&](int row, int col) { return FirstNumber(TextAt(s, row, col).value_or("")); };
  Status st;
  st.points = static_cast<int32_t>(number(6, 27));
  st.payoff = static_cast<int32_t>(number(7, 28));
  st.fights = static_cast<int>(number(8, 27));
  st.boss = static_cast<int>(number(9, 27));
  st.health = static_cast<int>(number(10, 27));
  st.money = static_cast<int32_t>(number(11, 28));
  st.robberies = static_cast<int>(number(12, 27));
  st.level = static_cast<int>(number(13, 27));
  st.gang = static_cast<int>(number(14, 27));
  st.hands = static_cast<int>(number(15, 27));
  st.weapon = Trimmed(TextAt(s, 14, 51).value_or(""));
  st.protection = Trimmed(TextAt(s, 15, 52).value_or(""));
  status_ = st;
}

// The screen shows what is still missing, so adding the current figures gives totals: 800 points
// now plus 200 missing gives needPoints_ 1000.
void StrategyCaller::ReadLevelNeeds(std::string_view s) {
  readingLevel_ = false;
  if (!status_) return;
  std::optional<std::string> points = TextAt(s, 8, 9);
  std::optional<std::string> money = TextAt(s, 9, 9);
  if (!points || !money) return;  // the top level: nothing more to reach
  needsLevel_ = status_->level;
  needPoints_ = status_->points + FirstNumber(*points);
  needMoney_ = status_->money + FirstNumber(*money);
}

}  // namespace ak::sim
