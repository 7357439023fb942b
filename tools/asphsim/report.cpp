/*
 * Turns a SimResult into a plain-text report and an SVG chart. The report has a header, then for
 * each strategy the days to win, the death rate, any warnings and median tables by day and by
 * level, then the timing lines. The chart has a histogram of win days and a line of median points
 * per strategy. Both walk options.strategies in order and pick each strategy's players with Of, so
 * the output order follows the options. Each player's days vector is indexed from 0 to days - 1,
 * so every run must hold one DaySample per game day.
 */
#include "tools/asphsim/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <map>
#include <vector>

namespace ak::sim {

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Calls vsnprintf twice: first with no buffer to measure the text, then into a buffer one byte
// longer for the terminator, which pop_back removes. va_copy is needed because the first call uses
// up ap. A format error's negative count gives an empty string.
std::string Format(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, again);
  va_end(again);
  out.pop_back();
  return out;
}

// The nearest-rank percentile of a sorted list (p from 1 to 100).
template <typename T>
T Percentile(const std::vector<T>& sorted, int p) {
  // rank is size × p / 100 rounded up. For 7 sorted values, p = 50 gives (350 + 99) / 100 = 4, the
  // 4th, and p = 90 gives 7, the last. Callers pass a non-empty list: Median checks for this, and
  // FormatReport asks only when wins has entries.
  size_t rank = static_cast<size_t>((static_cast<long>(sorted.size()) * p + 99) / 100);
  return sorted[std::max<size_t>(rank, 1) - 1];
}

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : Percentile(v, 50);
}

// The pointers point into r.players, so they are valid only while r lives.
std::vector<const PlayerRun*> Of(const SimResult& r, StrategyKind k) {
  std::vector<const PlayerRun*> out;
  for (const PlayerRun& p : r.players) {
    if (p.kind == k) out.push_back(&p);
  }
  return out;
}

// The days shown in the by-day table: about twenty, the last one always.
std::vector<int> ShownDays(int days) {
  // step is days / 20 rounded up. For 60 days the step is 3, giving 1, 4, …, 58, and then 60 is
  // appended; for 20 days or fewer every day is shown.
  int step = std::max(1, (days + 19) / 20);
  std::vector<int> shown;
  for (int d = 1; d <= days; d += step) shown.push_back(d);
  if (shown.back() != days) shown.push_back(days);
  return shown;
}

std::string Money(int64_t v) {
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, that one included, are a multiple of
    // three: 1234567 gives "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// One fixed colour per strategy, so bars, lines and the legend agree.
const char* Colour(StrategyKind k) {
  switch (k) {
    case StrategyKind::kCareful: return "#2a9d8f";
    case StrategyKind::kReckless: return "#e76f51";
    case StrategyKind::kGambler: return "#c9a227";
  }
  return "#000";
}

}  // namespace

std::string FormatReport(const SimResult& r) {
  const SimOptions& o = r.options;
  std::string out;
  out += Format("asphsim (Asphalt Kings) %s: %d players per strategy, %d game days, seed %u\n",
                std::string(kProgramVersion).c_str(), o.players, o.days, o.seed);
  out += Format("Daily limits: %d fights, %d robberies, %d Boss visits, %d blackjack hands, "
                "%d talks with Vinny\n",
                r.limits.FightsPerDay, r.limits.RobberiesPerDay, r.limits.BossVisitsPerDay,
                r.limits.BlackjackHandsPerDay, r.limits.VinnyTalksPerDay);

  for (StrategyKind k : o.strategies) {
    std::vector<const PlayerRun*> ps = Of(r, k);
    out += Format("\nStrategy %s\n", StrategyName(k));
    std::vector<int> wins;
    long deaths = 0, playedDays = 0, unread = 0, cut = 0, errors = 0;
    std::string firstError;
    for (const PlayerRun* p : ps) {
      // wonOnDay 0 means the player never won.
      if (p->wonOnDay != 0) wins.push_back(p->wonOnDay);
      for (const DaySample& d : p->days) {
        deaths += d.died ? 1 : 0;
      }
      // Days played are counted by calls, so the death rate is deaths per call.
      playedDays += p->calls;
      unread += p->unreadPrompts;
      cut += p->callsCutShort;
      errors += p->callsEndedByError;
      // Keeps the first non-empty error in player order as the example.
      if (firstError.empty()) firstError = p->lastError;
    }
    std::sort(wins.begin(), wins.end());
    const size_t never = ps.size() - wins.size();
    if (wins.empty()) {
      out += Format("  Days to win: nobody won in %d days\n", o.days);
    } else {
      // For example, 88 winners of 100 give never = 12 and "12.0% (12 of 100)".
      out += Format("  Days to win: min %d, median %d, 90th percentile %d; never won %.1f%% (%zu of %zu)\n",
                    wins.front(), Percentile(wins, 50), Percentile(wins, 90),
                    100.0 * static_cast<double>(never) / static_cast<double>(ps.size()), never,
                    ps.size());
    }
    out += Format("  Deaths: %.3f a player a day (%ld in %ld calls)\n",
                  playedDays ? static_cast<double>(deaths) / static_cast<double>(playedDays) : 0.0,
                  deaths, playedDays);
    // Shown only when something went wrong; a clean run has no "Warning" line at all.
    if (unread != 0 || cut != 0) {
      out += Format("  Warning: %ld prompts the players could not read, %ld calls cut short\n",
                    unread, cut);
    }
    if (errors != 0) {
      out += Format("  Warning: %ld calls ended with a run-time error of the game, such as:\n"
                    "    %s\n",
                    errors, firstError.c_str());
    }

    out += "  By day (medians over all the strategy's players; a winner keeps the figures of "
           "the day it won)\n";
    out += "     day  playing  deaths     money    points  level  won so far\n";
    for (int day : ShownDays(o.days)) {
      std::vector<int64_t> money, points;
      std::vector<int> level;
      int playing = 0, died = 0, won = 0;
      for (const PlayerRun* p : ps) {
        // Day numbers start at 1 and the vector at 0.
        const DaySample& d = p->days[static_cast<size_t>(day - 1)];
        money.push_back(d.money);
        points.push_back(d.points);
        level.push_back(d.level);
        playing += d.playing ? 1 : 0;
        died += d.died ? 1 : 0;
        // Counts players who won on or before this day, so the column never goes down.
        won += p->wonOnDay != 0 && p->wonOnDay <= day ? 1 : 0;
      }
      out += Format("  %6d  %7d  %6d  %8s  %8s  %5d  %10d\n", day, playing, died,
                    Money(Median(money)).c_str(), Money(Median(points)).c_str(), Median(level), won);
    }

    out += "  By level (medians on the day the level was first reached)\n";
    out += "   level  reached by     day     money    points\n";
    // A player counts for a level on the first day its level is at least that high, so a level
    // skipped in one day counts as reached that day.
    for (int level = 1; level <= 10; ++level) {
      std::vector<int64_t> money, points;
      std::vector<int> day;
      for (const PlayerRun* p : ps) {
        for (size_t d = 0; d < p->days.size(); ++d) {
          if (p->days[d].level >= level) {
            day.push_back(static_cast<int>(d) + 1);
            money.push_back(p->days[d].money);
            points.push_back(p->days[d].points);
            break;
          }
        }
      }
      // Levels nobody reached get no row.
      if (day.empty()) continue;
      out += Format("  %6d  %10zu  %6d  %8s  %8s\n", level, day.size(), Median(day),
                    Money(Median(money)).c_str(), Money(Median(points)).c_str());
    }
  }

  out += "\n";
  // The timing lines come last and each starts with "Time", so the figures above them can be
  // compared on their own.
  for (StrategyKind k : o.strategies) {
    double seconds = 0;
    long calls = 0;
    for (const PlayerRun* p : Of(r, k)) {
      seconds += p->seconds;
      calls += p->calls;
    }
    out += Format("Time %s: %.2f s for %ld calls (%.2f ms a call)\n", StrategyName(k), seconds,
                  calls, calls ? 1000.0 * seconds / static_cast<double>(calls) : 0.0);
  }
  // The lines above add up each player's own seconds; this one is the whole run's wall time.
  out += Format("Time in all: %.2f s on %d threads\n", r.wallSeconds, r.options.jobs);
  return out;
}

std::string FormatSvg(const SimResult& r) {
  const SimOptions& o = r.options;
  // Both plots share the x range 70 to 740: the histogram spans y 60 to 270, the line chart 350 to
  // 560, and the legend sits near the bottom.
  const int W = 760, H = 620;
  const int left = 70, right = W - 20, plotW = right - left;
  const int top1 = 60, bottom1 = 270, top2 = 350, bottom2 = 560;
  std::string out;
  out += Format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n",
                W, H, W, H);
  out += Format("<title>asphsim (Asphalt Kings) %s: %d players per strategy, %d days, seed %u"
                "</title>\n",
                std::string(kProgramVersion).c_str(), o.players, o.days, o.seed);
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out += Format("<text x=\"%d\" y=\"24\" font-size=\"15\">Asphalt Kings, %d fights, %d robberies, "
                "%d Boss visits, %d hands a day (seed %u)</text>\n",
                left, r.limits.FightsPerDay, r.limits.RobberiesPerDay, r.limits.BossVisitsPerDay,
                r.limits.BlackjackHandsPerDay, o.seed);

  // Histogram of the days to win: bins of equal width, one bar per strategy in each bin.
  const int binDays = std::max(1, (o.days + 29) / 30);
  // binDays is days / 30 rounded up, so there are never more than 30 bins. For 60 days, 2 days go
  // in a bar and there are 30 bars; for 45 days, 2 days a bar and 23 bars.
  const int bins = (o.days + binDays - 1) / binDays;
  std::map<StrategyKind, std::vector<int>> counts;
  // most starts at 1 so bar heights never divide by zero, even when nobody won.
  int most = 1;
  for (StrategyKind k : o.strategies) {
    std::vector<int>& c = counts[k];
    c.assign(static_cast<size_t>(bins), 0);
    for (const PlayerRun* p : Of(r, k)) {
      // Win day d goes to bin (d - 1) / binDays; with 2 days a bar, days 1 and 2 both land in bin
      // 0.
      if (p->wonOnDay != 0) ++c[static_cast<size_t>((p->wonOnDay - 1) / binDays)];
    }
    most = std::max(most, *std::max_element(c.begin(), c.end()));
  }
  out += Format("<text x=\"%d\" y=\"%d\" font-size=\"13\">Players who won, by the day they won "
                "(%d day%s a bar)</text>\n",
                left, top1 - 10, binDays, binDays == 1 ? "" : "s");
  out += Format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"/>\n", left,
                bottom1, right, bottom1);
  out += Format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"/>\n", left, top1,
                left, bottom1);
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%d</text>\n", left - 6, top1 + 4, most);
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">0</text>\n", left - 6, bottom1 + 4);
  const double binW = static_cast<double>(plotW) / bins;
  // The strategies' bars share 80% of a bin, leaving 10% empty on each side.
  const double barW = binW * 0.8 / static_cast<double>(std::max<size_t>(1, o.strategies.size()));
  for (size_t s = 0; s < o.strategies.size(); ++s) {
    StrategyKind k = o.strategies[s];
    out += Format("<g id=\"wins-%s\" fill=\"%s\"><title>%s: days to win</title>\n", StrategyName(k),
                  Colour(k), StrategyName(k));
    for (int b = 0; b < bins; ++b) {
      int n = counts[k][static_cast<size_t>(b)];
      // Empty bins draw no rectangle.
      if (n == 0) continue;
      double h = static_cast<double>(bottom1 - top1) * n / most;
      out += Format("  <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"><title>days "
                    "%d-%d: %d</title></rect>\n",
                    left + b * binW + binW * 0.1 + static_cast<double>(s) * barW, bottom1 - h,
                    barW, h, b * binDays + 1, std::min(o.days, (b + 1) * binDays), n);
    }
    out += "</g>\n";
  }
  // A label every days / 10 days, placed at the centre of the bin that holds that day.
  for (int d = 1; d <= o.days; d += std::max(1, o.days / 10)) {
    out += Format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%d</text>\n",
                  left + (d - 1) / binDays * binW + binW / 2, bottom1 + 16, d);
  }
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">game day</text>\n",
                (left + right) / 2, bottom1 + 32);

  // Median points by day, one line per strategy.
  std::map<StrategyKind, std::vector<int64_t>> medians;
  // Starts at 1 so the y scale never divides by zero.
  int64_t highest = 1;
  for (StrategyKind k : o.strategies) {
    std::vector<const PlayerRun*> ps = Of(r, k);
    for (int d = 0; d < o.days; ++d) {
      std::vector<int64_t> pts;
      for (const PlayerRun* p : ps) pts.push_back(p->days[static_cast<size_t>(d)].points);
      medians[k].push_back(Median(pts));
      highest = std::max(highest, medians[k].back());
    }
  }
  out += Format("<text x=\"%d\" y=\"%d\" font-size=\"13\">Median points by day</text>\n", left,
                top2 - 10);
  out += Format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"/>\n", left,
                bottom2, right, bottom2);
  out += Format("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"black\"/>\n", left, top2,
                left, bottom2);
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", left - 6, top2 + 4,
                Money(highest).c_str());
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">0</text>\n", left - 6, bottom2 + 4);
  // Day 1 sits on the left edge and the last day on the right; with a single day the step is 0 and
  // the one point sits on the axis.
  const double dayW = o.days > 1 ? static_cast<double>(plotW) / (o.days - 1) : 0;
  for (StrategyKind k : o.strategies) {
    std::string points;
    for (int d = 0; d < o.days; ++d) {
      // Negative medians are drawn at 0 so the line never falls below the axis.
      double y = bottom2 - static_cast<double>(bottom2 - top2) *
                               static_cast<double>(std::max<int64_t>(0, medians[k][static_cast<size_t>(d)])) /
                               static_cast<double>(highest);
      // Pairs are "x,y" separated by spaces, one comma per day.
      points += Format("%s%.1f,%.1f", d ? " " : "", left + d * dayW, y);
    }
    out += Format("<polyline id=\"points-%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" "
                  "points=\"%s\"><title>%s: median points by day</title></polyline>\n",
                  StrategyName(k), Colour(k), points.c_str(), StrategyName(k));
  }
  for (int d = 1; d <= o.days; d += std::max(1, o.days / 10)) {
    out += Format("<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%d</text>\n",
                  left + (d - 1) * dayW, bottom2 + 16, d);
  }
  out += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">game day</text>\n",
                (left + right) / 2, bottom2 + 32);

  // Legend.
  int x = left;
  for (StrategyKind k : o.strategies) {
    out += Format("<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\"/>"
                  "<text x=\"%d\" y=\"%d\">%s</text>\n",
                  x, H - 22, Colour(k), x + 16, H - 12, StrategyName(k));
    // Legend entries are 110 px apart, one after another along the bottom row.
    x += 110;
  }
  out += "</svg>\n";
  return out;
}

}  // namespace ak::sim
