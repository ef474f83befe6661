/*
 * Sets up the plug-in's settings and a Lua script of helpers, then runs the benchmarks' chunks in
 * that host. Globals such as `dsm` and `page` live on from one chunk to the next, so open() has to
 * come before the other helpers.
 */
#include "bench/script_host.h"

#include "bench/row.h"

namespace bench {
namespace {

// keep() checks each page's height: 11.69 inches at 300 dpi must give 3507 lines.
constexpr char kScript[] = R"(
  local A4 = {0, 0, 8.27, 11.69}
  local page, resolution

  local function keep(scanned, code)
    page = assert(scanned, code)
    assert(page:resolution() == resolution and page:height() == math.floor(A4[4] * resolution + 0.5))
  end

  function CallBack() end

  function open(dpi)
    resolution = dpi
    dsm = OpenDSM()
    dsm:CloseTransfer()
    dsm:CloseSource()
    assert(dsm:OpenSource(1) and dsm:SetPaperSource("ADF") and dsm:SetResolution(dpi))
    assert(dsm:SetRectangle(A4) and dsm:InitTransfer())
  end

  function start(count)
    dsm:CloseTransfer()
    assert(dsm:InitTransfer(count) and dsm:StartGetAllImages(out))
  end

  function nextPage() keep(dsm:GetNextImage()) end

  function finish()
    local more, code = dsm:GetNextImage()
    assert(not more and code == 0)
  end

  function getImage() keep(dsm:GetImage(out)) end

  function release()
    page = nil
    collectgarbage()
  end
)";

}  // namespace

ScriptHost::ScriptHost(const std::string& address)
    : key_("Software\\kf benchmarks", {{"MFG", "Kelvane"},
                                       {"SystemDeviceName", "Office scanner"},
                                       {"ProductName", "Kelvane Simulator"},
                                       {"ConnectionType", 1u},
                                       {"Address", address}}) {
  // Long brackets keep the backslashes of the key's path as they are, where a quoted Lua string
  // would take them for escapes.
  run(kScript);
  run("kf.SetAppKey([[" + key_.path() + "]]) out = [[" + previews_.path().string() + "]]");
}

void ScriptHost::run(std::string_view chunk) {
  // Errors that the plug-in wrote count even when the chunk itself went well.
  std::string complaints = host_.run(chunk);
  for (const std::string& error : host_.takeErrors()) complaints += ' ' + error;
  require(complaints.empty(), complaints);
}

}  // namespace bench
