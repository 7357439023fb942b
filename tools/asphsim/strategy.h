// A simulated caller: a transport on which the real door talks to a player who reads what the
// door sends (the screens, the figures printed over them, the prompts) and types what a
// strategy decides. Nothing here knows the game's rules beyond what a player reads on the
// screen; every draw, fight and payment happens in the game's own code.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/transport.h"

namespace ak::sim {

enum class StrategyKind { kCareful, kReckless, kGambler };
inline constexpr std::array<StrategyKind, 3> kAllStrategies = {
    StrategyKind::kCareful, StrategyKind::kReckless, StrategyKind::kGambler};

const char* StrategyName(StrategyKind k);
std::optional<StrategyKind> StrategyByName(std::string_view name);

// The player's figures as the status screen (C) shows them.
struct Status {
  int32_t points = 0, payoff = 0, money = 0;
  int fights = 0, boss = 0, health = 0, robberies = 0, level = 0, gang = 0, hands = 0;
  std::string weapon, protection;
};

// Reading the caller's screen: the text printed at a row and column (after the last time the
// cursor was put there), and the last place the cursor was put.
struct CursorPlace {
  int row = 0, col = 0;
  size_t end = std::string::npos;  // just after the positioning sequence; npos when none
};
CursorPlace LastCursorPlace(std::string_view screen);
std::optional<std::string> TextAt(std::string_view screen, int row, int col);
// The text without escape sequences.
std::string VisibleText(std::string_view screen);
// The first whole number in the text (a leading "-" counts); `fallback` when there is none.
int64_t FirstNumber(std::string_view text, int64_t fallback = 0);

class StrategyCaller : public Transport {
 public:
  StrategyCaller(StrategyKind kind, std::string alias);

  // Before each call: forgets the screen and what the call has seen.
  void StartCall();

  // What the player has learnt (kept from call to call, as a player remembers).
  bool won() const { return won_; }
  // The last figures read from the status screen (before the winning visit for a winner).
  const std::optional<Status>& last_status() const { return status_; }
  // Prompts met in this call that the player could not read (the door then ends the call
  // by its keyboard timeout).
  int unread_prompts() const { return unread_; }
  // Whether the call ended through the game's goodbye.
  bool said_goodbye() const;

  // Transport.
  bool Open() override { open_ = true; return true; }
  void Close() override { open_ = false; }
  void Send(std::string_view bytes) override;
  void Flush() override {}
  bool CharWaiting() override;
  int ReadChar() override;
  void FlushInput() override { keys_.clear(); }
  bool CarrierLost() override { return false; }
  bool IsOpen() const override { return open_; }

 private:
  // Types the answer to what is on the screen, when there is something new to answer.
  void Answer();
  std::string Decide(std::string_view screen);
  std::string MenuChoice();
  std::string ShopChoice(std::string_view screen, bool weapons);
  void ReadStatus(std::string_view screen);
  void ReadLevelNeeds(std::string_view screen);

  const StrategyKind kind_;
  const std::string alias_;
  bool heals_, runs_, gambles_;

  bool open_ = false;
  std::string screen_;  // sent since the last answer
  std::deque<char> keys_;
  int unread_ = 0;

  // Kept between calls.
  bool won_ = false;
  std::optional<Status> status_;
  int needsLevel_ = 0;  // the level the needs below are for (0: not known)
  int64_t needPoints_ = 0, needMoney_ = 0;
  // The shops' lists as read: by item number (1-5), price 0 when not seen.
  std::array<int64_t, 6> weaponPrice_{}, protectionPrice_{};
  std::array<std::string, 6> weaponName_{}, protectionName_{};
  bool pricesKnown_[2] = {false, false};

  // This call.
  bool probed_ = false;
  int menuChoices_ = 0;
  bool statusFresh_ = false;  // read since the last activity
  bool readingStatus_ = false, readingLevel_ = false;
  bool playedBlackjack_ = false;
  bool shopChosen_ = false;
  bool healedThisEncounter_ = false;
  bool inBoss_ = false;
  int bossLow_ = 1, bossHigh_ = 20, bossGuess_ = 0;
  int wantRecruits_ = 0;
  int64_t wantPayoff_ = 0;
  int64_t reserve_ = 0;  // money kept for the next level
};

}  // namespace ak::sim
