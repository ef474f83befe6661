/*
 * Makes a folder under a random name and removes it at the end, and reads and writes whole files
 * as bytes.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test {

TempFolder::TempFolder() {
  std::random_device random;
  // create_directory() answers false when the folder exists, so a clash of names draws another
  // number.
  do {
    path_ = std::filesystem::temp_directory_path() / ("kf-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
  // The form with an error code does not throw, as a destructor must not.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream file(path, std::ios::binary);
  // Without the flush, a failed write might show only in the stream's destructor, which reports
  // nothing.
  if (!(file << contents << std::flush)) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace test
