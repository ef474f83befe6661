// A kfhost process that runs whatever Lua a test hands it, line by line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "machine.h"
#include "pictures.h"

namespace test {

using Texts = std::vector<std::string>;

struct Page {
  Image image;
  unsigned resolution = 0;
};

// All that could be seen of one line of Lua.
struct Reply {
  std::string results;  // such as "true", "nil, -1" or "{page, page}, 0"
  std::vector<Page> pages;
  Texts callBacks;
  Texts errors;  // every other line on standard output and error
  // The files in the preview folder afterwards, but for those still hidden as "__prev_".
  std::map<std::string, std::string> previews;
};

// The Lua global `previews` names an empty folder, which has letters from beyond ASCII in its name.
// The test fails unless the process ends with status 0, which a sanitizer's report prevents.
class Host {
 public:
  explicit Host(const Machine& machine, const Texts& variables = {});
  ~Host();

  // Throws when the process ends instead.
  Reply call(const std::string& lua);

  // The two halves of call().
  void send(const std::string& lua);
  Reply receive();

  // A call that must answer true, without a complaint.
  void require(const std::string& lua);

  void emptyPreviewFolder() const;
  const std::string& output() const { return process_->output(); }

 private:
  void sortInto(Reply& reply, const std::string& line) const;

  const TempFolder folder_;
  const std::filesystem::path previewFolder_ = folder_ / "aperçus 预览";
  const std::unique_ptr<ChildProcess> process_;
  unsigned linesSent_ = 0;
  size_t outputSeen_ = 0;
};

// As a Lua string.
std::string inLua(const std::string& text);

}  // namespace test
