#pragma once

#include <string>
#include <string_view>

#include "plugin/rig/plugin_host.h"
#include "support/system_settings.h"
#include "support/temp_folder.h"

namespace bench {

// A host with the plug-in, the scanner at an address, and a script that has these at hand:
//
//   open(dpi)      starts anew, for colour A4 pages from the feeder
//   start(count)   starts a job of so many pages, with previews
//   nextPage()     fetches a page of that job
//   finish()       sees that the job has ended well
//   getImage()     scans one page, with previews
//   release()      frees the page that was last fetched or scanned
//   dsm, out       the manager, and the folder of the previews
class ScriptHost {
 public:
  explicit ScriptHost(const std::string& address);

  // Throws when the chunk fails or returns anything, or when the plug-in has written an error.
  void run(std::string_view chunk);

 private:
  test::InstalledKey key_;
  test::TempFolder previews_;
  test::PluginHost host_;
};

}  // namespace bench
