// The wall with scripted colours: what is shown page by page and what is appended.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/activity_fixture_test.h"

namespace ak {
namespace {

const char* const kNobody = "Nobody has written anything yet!  Why don't you!";

// Helpers that build the exact output expected from the wall.
class WallTest : public ActivityTest {
 protected:
  // Wall lines are drawn at column 7, not centred, with codes on.
  std::string WallLine(const std::string& field, int16_t colour, int16_t row) {
    return Message(field, colour, row, 7, 0, 1);
  }
  std::string AddPrompt() {
    return Message("Add your thoughts to the wall? [}Y}/}N}]", 9, 15, 7, 0, 1);
  }
  std::string EntryBar() { return Message(std::string(67, ' '), 9, 16, 7, 0, 0, 1); }
  static std::string Entry(const std::string& text, const std::string& alias) {
    // Each entry is two quoted CR LF lines, with the alias padded to 20 characters.
    return "\"" + text + "\"\r\n\"" + alias + std::string(20 - alias.size(), ' ') + "\"\r\n";
  }
};

TEST_F(WallTest, MissingWallInvitesTheFirstLineAndDecliningWritesNothing) {
  // A lower-case answer declines too, so nothing is written.
  Keys("n");
  Run([&] { game.VisitWall(); });
  ExpectInOrder({ScreenFile("wall"), Message(kNobody, 9, 4, 7, 0, 1), AddPrompt()});
  EXPECT_FALSE(h.dir.Exists("wall.dat"));
}

TEST_F(WallTest, EmptyWallShowsNoLineBeforeThePrompt) {
  // The file exists but is empty: there is no invitation and no wall line.
  h.dir.Write("wall.dat", "");
  Keys("N");
  Run([&] { game.VisitWall(); });
  ExpectInOrder({ScreenFile("wall") + std::string(1, '\0') + "\r\n" + AddPrompt()});
  EXPECT_EQ(Count(kNobody), 0u);
  EXPECT_EQ(h.dir.Read("wall.dat"), "");
}

TEST_F(WallTest, SixEntriesPageAfterTenLinesInBrightColoursNeverTwiceTheSame) {
  // Six entries make twelve fields, so the tenth line triggers a page break.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"First!", "Ace"},          {"Hello, world", "Bo"},  {"~Blue~ is the night", "Cy"},
      {"Who took my car?", "Di"}, {"Razor rules", "Ed"},   {"Last words", "Flo"}};
  std::string wall;
  std::vector<std::string> fields;
  for (const auto& [text, alias] : entries) {
    wall += Entry(text, alias);
    fields.push_back(text);
    fields.push_back(alias + std::string(20 - alias.size(), ' '));
  }
  h.dir.Write("wall.dat", wall);

  // The message before the wall was in 9. Draws below 8 and draws equal to the colour just
  // used are drawn again.
  game.MessageColor = 9;
  // The previous colour is 9. Traced: 3 and 9 are redrawn and 12 is taken; 12 is redrawn and 8 is
  // taken; 15 is taken; 15 is redrawn; 10 and 11 are taken; 7 is redrawn; the remaining draws are
  // taken.
  Rolls(15, {3, 9, 12, 12, 8, 15, 15, 10, 11, 7, 13, 14, 9, 8, 9, 10, 11});
  const int16_t colours[] = {12, 8, 15, 10, 11, 13, 14, 9, 8, 9, 10, 11};
  // Enter answers the page break, and "n" declines to write.
  Keys("\r" "n");
  Run([&] { game.VisitWall(); });

  std::vector<std::string> pieces = {ScreenFile("wall")};
  for (size_t i = 0; i < fields.size(); ++i) {
    // After ten lines the game waits for Enter, redraws the screen, and rows restart at 4.
    if (i == 10) {
      pieces.push_back(" Press <");
      pieces.push_back(ScreenFile("wall"));
    }
    pieces.push_back(WallLine(fields[i], colours[i], static_cast<int16_t>(4 + i % 10)));
  }
  pieces.push_back(AddPrompt());
  ExpectInOrder(pieces);
  EXPECT_EQ(Count(ScreenFile("wall")), 2u);
  // Reading the wall never changes the file.
  EXPECT_EQ(h.dir.Read("wall.dat"), wall);
}

TEST_F(WallTest, LineIsAppendedWithTheAliasCommasAndAllUpTo67Characters) {
  const std::string before = Entry("Old news", "Ace");
  h.dir.Write("wall.dat", before);
  const std::string full(67, 'x');
  // Two draws, one for each line of the existing entry.
  Rolls(15, {8, 9});
  // The keys after the 67th are refused until Enter.
  Keys("y" + full + "abc\r");
  Run([&] { game.VisitWall(); });
  ExpectInOrder({AddPrompt(), EntryBar(), Text("", 0, 16, 7, 0, 1)});
  EXPECT_EQ(h.dir.Read("wall.dat"), before + Entry(full, "Razor"));
  // The blue of the entry bar must not remain for later messages.
  EXPECT_EQ(game.MessageBackground, 0);

  h.ClearSent();
  Rolls(15, {10, 11, 12, 13});
  // Commas and braces are stored exactly as typed.
  Keys("Y" "Hi, all. {Cash} talks\r");
  Run([&] { game.VisitWall(); });
  EXPECT_EQ(h.dir.Read("wall.dat"),
            before + Entry(full, "Razor") + Entry("Hi, all. {Cash} talks", "Razor"));
  EXPECT_EQ(game.MessageBackground, 0);
}

TEST_F(WallTest, QuotesAreRefusedAndAnEmptyLineAddsNothing) {
  // The line with quotes is refused. The first Enter answers the pause, and the second leaves an
  // empty line, which ends the visit.
  Keys("y" "say \"hi\"\r" "\r" "\r");
  Run([&] { game.VisitWall(); });
  ExpectInOrder({EntryBar(), Message("You cannot use quotations in your line!", 9, 19, 0, 1, 0),
                 " Press <", Span(19, 7, 67), Span(16, 7, 67), EntryBar()});
  EXPECT_EQ(Count(EntryBar()), 2u);
  // Nothing was appended, so the file is never created.
  EXPECT_FALSE(h.dir.Exists("wall.dat"));
  EXPECT_EQ(game.MessageBackground, 0);
}

TEST_F(WallTest, AnEntryWaitsWhileAnotherNodeIsWritingItsOwn) {
  const std::string path = h.dir.Write("wall.dat", "");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child plays another node that holds the file lock across its two lines.
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The other node: its two lines with a pause between, under the file's lock.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_SETLKW waits for the lock; l_len 0 covers the whole file.
    if (fd < 0 || fcntl(fd, F_SETLKW, &lock) != 0) _exit(1);
    const std::string text = "\"Other node\"\r\n", alias = "\"Slowpoke            \"\r\n";
    (void)!write(fd, text.data(), text.size());
    (void)!write(ready[1], "x", 1);
    usleep(400 * 1000);
    (void)!write(fd, alias.data(), alias.size());
    _exit(0);  // the lock goes with the process
  }
  close(ready[1]);
  char c;
  // Blocks until the child is partway through its entry.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  // The wall may show the other node's entry half or whole: colours for both lines.
  Rolls(15, {8, 9});
  Keys("y" "Mine\r");
  // The append has to wait until the child exits and its lock is released.
  game.VisitWall();
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The two entries are whole and not interleaved.
  EXPECT_EQ(h.dir.Read("wall.dat"), Entry("Other node", "Slowpoke") + Entry("Mine", "Razor"));
}

}  // namespace
}  // namespace ak
