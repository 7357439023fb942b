// A temporary directory for a test, removed with everything in it at the end.
#pragma once

#include <string>

namespace ak::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (bytes as given) and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Reads a file whole; empty when missing.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// The source tree (for fixtures under data/ and */testdata/).
std::string SourceDir();

// Fills a folder with the game's shipped screens and tables, as a new game directory has them.
void CopyShippedData(const std::string& folder);

}  // namespace ak::testing
