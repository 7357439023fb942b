/*
 * Gives each test a scratch folder. mkdtemp makes a unique folder under the system temp path, and
 * the destructor removes it recursively, ignoring errors. Write, Read and Exists resolve names
 * through operator/. SourceDir prefers the AK_SOURCE_DIR environment variable over the built-in
 * default. CopyShippedData copies each entry of data/ into a folder.
 */
#include "testing/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ak::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ak-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so tmpl ends up holding the real path.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = *this / name;
  // Creates parent folders, so names like "node1/door32.sys" work.
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << bytes;
  return full;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(*this / name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& name) const {
  return std::filesystem::exists(*this / name);
}

std::string SourceDir() {
  const char* d = std::getenv("AK_SOURCE_DIR");
  return d ? d : AK_SOURCE_DIR_DEFAULT;
}

void CopyShippedData(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/data")) {
    // copy_file without options throws when the target already exists.
    std::filesystem::copy_file(e.path(), folder + "/" + e.path().filename().string());
  }
}

}  // namespace ak::testing
