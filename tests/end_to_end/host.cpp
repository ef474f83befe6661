/*
 * Drives a kfhost process by writing one line of Lua at a time and reading what it prints up to a
 * numbered end mark. The text between two marks is sorted by the first word of each line into a
 * Reply, to which the preview folder's files are added. Each send() needs its receive() before the
 * next send(), because the mark awaited is that of the last line sent.
 */
#include "host.h"

#include <gmock/gmock.h>

#include <sstream>
#include <stdexcept>

namespace test {

Host::Host(const Machine& machine, const Texts& variables)
    : process_(machine.startKfhost({machine.pathOf(SOURCE_DIR "/tests/end_to_end/remote.lua"),
                                    machine.pathOf(folder_.path())},
                                   variables)) {
  // The folder has to exist before the first call(), since receive() lists it and a missing one
  // would throw.
  emptyPreviewFolder();
  EXPECT_THAT(call("previews = " + inLua(machine.pathOf(previewFolder_))).errors,
              testing::ElementsAre("registered - KF plug-in"));
}

Host::~Host() {
  // After a failure the script may be in a call that never ends.
  if (std::uncaught_exceptions() > 0 || testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(process_->wait(), 0) << output();
}

Reply Host::call(const std::string& lua) {
  send(lua);
  return receive();
}

void Host::send(const std::string& lua) {
  ++linesSent_;
  process_->write(lua + '\n');
}

Reply Host::receive() {
  // After the third line this is "done 3."; the full stop keeps "done 1." from matching "done
  // 12.".
  const std::string end = "done " + std::to_string(linesSent_) + '.';
  if (!process_->waitForOutput(end)) throw std::runtime_error("kfhost has ended:\n" + output());
  const size_t endsAt = output().find(end, outputSeen_);
  std::string text = output().substr(outputSeen_, endsAt - outputSeen_);
  outputSeen_ = endsAt + end.size();
  std::erase(text, '\r');

  Reply reply;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) sortInto(reply, line);
  // Takes whatever is in the folder now, so files from earlier calls appear again until
  // emptyPreviewFolder().
  for (const auto& file : std::filesystem::directory_iterator(previewFolder_)) {
    const std::string name = file.path().filename();
    if (!name.starts_with("__prev_")) reply.previews[name] = readFile(file);
  }
  return reply;
}

void Host::sortInto(Reply& reply, const std::string& line) const {
  // The kind keeps its space: "page 100 a.ppm" splits into "page " and "100 a.ppm". In a line
  // without a space find() gives npos, which wraps to 0, so the kind is empty and the whole line
  // counts as an error.
  const std::string kind = line.substr(0, line.find(' ') + 1);
  const std::string rest = line.substr(kind.size());
  if (kind == "results ") {
    reply.results = rest;
  } else if (kind == "callback ") {
    reply.callBacks.push_back(rest);
  } else if (kind == "page ") {
    Page& page = reply.pages.emplace_back();
    std::string name;
    std::istringstream(rest) >> page.resolution >> name;
    page.image = decodePnm(readFile(folder_ / name));
  } else if (!line.empty()) {
    reply.errors.push_back(line);
  }
}

void Host::require(const std::string& lua) {
  const Reply reply = call(lua);
  // The match is exact, so a call that answers "true, 0" fails here as well.
  if (reply.results != "true" || !reply.errors.empty()) {
    throw std::runtime_error(lua + " has failed:\n" + output());
  }
}

void Host::emptyPreviewFolder() const {
  std::filesystem::remove_all(previewFolder_);
  std::filesystem::create_directory(previewFolder_);
}

// Long brackets leave backslashes and quotes as they are, which suits Windows paths. The text must
// not contain "]]" or end in "]".
std::string inLua(const std::string& text) { return "[[" + text + "]]"; }

}  // namespace test
