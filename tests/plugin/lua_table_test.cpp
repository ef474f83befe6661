/*
 * Runs Lua snippets against the plugin's `kf` table and its `dsm` handle, and compares the
 * returned values, the status passed to the callback and the error keys. Most of the checks are
 * lists of exchanges played in order on one rig, so a call sees the state that the calls before it
 * have left. Other tests force garbage collection into the middle of a call, or build their own
 * rig because the simulated scanner needs different settings first.
 */
#include "plugin/scan_test.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct LuaTable : ScanTest {
  // A call, what it returns, and its status after the colon.
  struct Exchange {
    std::string call, result, status;
  };

  // Plays the calls in order on the same rig. The callback's text is the name before the
  // parenthesis plus the status, so SetUnit('TWUN_PIXELS') with OK must give "SetUnit:OK". Exactly
  // one callback per call is accepted.
  void expectExchanges(std::initializer_list<Exchange> exchanges) {
    for (const auto& [call, result, status] : exchanges) {
      EXPECT_EQ(rig.call(call), result) << call;
      EXPECT_THAT(rig.takeCallBacks(), ElementsAre(call.substr(0, call.find('(')) + ":" + status));
    }
  }

  // Not opened here: tests that need an open source call rig.open() themselves, and the others
  // check what happens without one.
  ScanRig rig{settings};
};

TEST_F(LuaTable, HandlesShareAHiddenMetatableWithTheTable) {
  EXPECT_THAT(rig.run("return tostring(kf.OpenDSM())"), StartsWith("'TWAIN DSM: 0x"));
  // `next` finds nothing in `kf`, yet kf.OpenDSM can be called, so the functions are reached
  // through the metatable, whose __index a script sees as nil.
  EXPECT_EQ(
      rig.run("local m = getmetatable(dsm) return m == getmetatable(kf), m.__index, next(kf)"),
      "true, nil, nil");
  // The handle that OpenDSM returns is dropped and collected at once. That must not close the
  // manager that `dsm` still uses.
  EXPECT_EQ(rig.run("OpenDSM() collectgarbage() return #dsm:GetSources()"), "1");
}

TEST_F(LuaTable, BadArgumentsRaiseErrorsWithoutAStatus) {
  rig.open();
  // The colon in kf:GetSources() passes the table itself as the handle, and io.stdout is a
  // userdata of a foreign type. Both have to be told apart from a real handle.
  const std::pair<const char*, const char*> cases[] = {
      {"kf:GetSources()", "userdata expected, got table"},
      {"kf.GetSources(io.stdout)", "#1 to 'GetSources' (kf expected, got userdata)"},
      {"dsm:Acquire(out, 100)", "number expected, got string"},
      {"dsm:SetRectangle{0, 0, 'wide', 1}", "'SetRectangle' (number expected, got string)"},
  };
  for (const auto& [script, message] : cases) EXPECT_THAT(rig.run(script), HasSubstr(message));
  EXPECT_THAT(rig.takeCallBacks(), IsEmpty());
}

TEST_F(LuaTable, AFinalizerMayScanWhileResultsOrStatusAreHandedOver) {
  rig.open(kFeeder);
  // Lua may run a finalizer wherever it allocates, also inside GetSources. Level 2 of
  // debug.getinfo is the function that was interrupted and level 3 its caller, so a scan starts
  // only in a step called directly by GetSources, and once per step. String lengths from 0 to 96
  // move the point at which a collection sets in. The loop ends as soon as two different steps
  // have been hit, and each scan must have given a page.
  const char* const script = R"(
    local pages, seen = {}, {}
    local function scanOnceInEachStep()
      local step, caller = debug.getinfo(2, 'f'), debug.getinfo(3, 'f')
      if not caller or caller.func ~= kf.GetSources or seen[step.func] then return end
      seen[step.func] = true
      pages[#pages + 1] = dsm:Acquire()
    end
    CallBack = nil
    for i = 1, 5000 do
      setmetatable({('x'):rep(i % 97)}, {__gc = scanOnceInEachStep})
      dsm:GetSources()
      if #pages == 2 then break end
    end
    return pages)";
  EXPECT_EQ(rig.run(script), "{page, page}");
}

TEST_F(LuaTable, AFinalizerCannotCloseTheManagerInTheMiddleOfACall) {
  // Here the interrupted function has to be SetLoginPassword itself. Its arguments are fresh
  // fractions, since turning a number into a string allocates and can thus start a collection
  // within the call. If the call does not succeed, OpenDSM opens the manager again, so that the
  // next pass has one to close.
  const char* const script = R"(
    local function closeInCall()
      local caller = debug.getinfo(2, 'f')
      if caller and caller.func == kf.SetLoginPassword then dsm:CloseDSM() end
    end
    CallBack = nil
    for i = 1, 5000 do
      setmetatable({('x'):rep(i % 97)}, {__gc = closeInCall})
      if not dsm:SetLoginPassword(i + 0.1, i + 0.2, i + 0.3, i + 0.4) then OpenDSM() end
    end)";
  EXPECT_EQ(rig.run(script), "");
}

TEST_F(LuaTable, EveryFunctionRefusesTheWrongStateInItsOwnWords) {
  const char* const plain = "The DSM needs to be opened first.";
  const char* const twain = "The TWAIN data source manager needs to be opened first.";
  const char* const manager = "The data source manager needs to be opened first.";
  // Functions are grouped by the words they use without a manager and by what they return on
  // refusal; an empty result stands for no value at all. With a manager but no source, the words
  // are the same for all groups.
  const struct {
    std::string withoutDsm, result;
    Texts names;
  } groups[] = {
      {"Not initialized DSM", "false", {"CloseSource"}},
      {plain,
       "",
       {"GetColorModes", "GetUnits", "GetResolutions", "GetMaxSizeOfFlat", "GetMaxSizeOfFeeder",
        "GetPaperSources", "GetDefaultUIResolution", "ColorMode", "Unit", "Resolution", "Rectangle",
        "PaperSource"}},
      {plain,
       "false",
       {"SetColorMode", "SetUnit", "SetResolution", "SetRectangle", "SetPaperSource"}},
      {twain,
       "",
       {"IsPaperInADF", "IsOppositeSelection", "ResetSession", "CanStartFromScanner",
        "CanSupportAnotherPage"}},
      {twain, "nil, -1", {"Acquire", "GetImage", "GetAllImages", "GetNextImage"}},
      {twain, "false", {"StartGetAllImages"}},
      {manager, "false", {"InitTransfer"}},
      {manager,
       "",
       {"CloseTransfer", "SetAutoStartingForFirstPage", "SetCMS", "StartFromScanner",
        "SupportAnotherPage"}},
      {"The KF data source manager needs to be opened first.",
       "",
       {"IsAuthSupported", "GetAccountingModes"}},
  };
  // The open state has to come first, because the CloseDSM() at the end of the pass brings about
  // the closed one. GetUnits() is thus refused with "Source not opened." and later with "The DSM
  // needs to be opened first." The second CloseDSM() finds nothing open and still answers OK.
  for (const bool dsmIsOpen : {true, false}) {
    for (const auto& [withoutDsm, result, names] : groups) {
      const std::string status = "FAIL - " + (dsmIsOpen ? "Source not opened." : withoutDsm);
      for (const std::string& name : names) expectExchanges({{name + "()", result, status}});
    }
    expectExchanges({{"CloseDSM()", "", "OK"}});
  }
  // These do not wait for a source, so they are refused only once the manager is closed.
  expectExchanges({
      {"GetSources()", "", "FAIL - Not initialized DSM"},
      {"OpenSource(1)", "false", "FAIL - Not initialized DSM"},
      {"SetLoginPassword()", "", "FAIL - The KF data source manager needs to be opened first."},
  });
}

TEST_F(LuaTable, ListsOpensAndDescribesTheScanner) {
  // The order matters: the source has to be open for the queries, and closed before SetAppKey
  // changes where sources are looked up. The ID is checked for being a number that is not
  // negative, but not against the list: 2^40 opens the scanner listed as 1. Opening twice returns
  // true although the status says FALSE.
  expectExchanges({
      {"GetSources()", "{{1, 'Office scanner', 'Kelvane'}}", "OK"},
      {"OpenSource('first')", "false", "FAIL - argument is not a TWAIN source's ID"},
      {"OpenSource(-1)", "false", "FAIL - argument is not a TWAIN source's ID"},
      {"OpenSource(2^40)", "true", "OK"},
      {"OpenSource()", "true", "FALSE - Source already opened."},
      {"GetColorModes()", "{'TWPT_BW', 'TWPT_GRAY', 'TWPT_RGB'}", "OK"},
      {"GetUnits()", "{'TWUN_INCHES'}", "OK"},
      {"GetResolutions()", "{75, 100, 150, 200, 300, 600, 1200, 2400, 4800}", "OK"},
      {"GetPaperSources()", "{'Flat', 'ADF', 'Duplex (ShortEdge)', 'Duplex (LongEdge)'}", "OK"},
      {"GetDefaultUIResolution()", "300", "OK"},
      {"IsPaperInADF()", "true", "OK"},
      {"IsOppositeSelection()", "false", "OK"},
      {"CanStartFromScanner()", "true", "OK"},
      {"CanSupportAnotherPage()", "false", "OK"},
      {"IsAuthSupported()", "false", "OK"},
      {"GetAccountingModes()", "{}", "OK"},
      {"ResetSession()", "false", "FAIL"},
      {"CloseSource()", "true", "OK"},
      {"SetAppKey({})", "false", "FAIL"},
      {"SetAppKey(('x'):rep(300))", "true", "OK"},
      {"GetSources()", "{}", "OK"},
      {"OpenSource(1)", "false", "FAIL"},
  });
  // One key for the whole list: refused arguments earlier on show up in the status alone.
  EXPECT_THAT(rig.takeErrors(), ElementsAre("##err_kf_registry_error##"));
}

TEST_F(LuaTable, KeepsSettingsAndRefusesNumbersThatWouldWrap) {
  rig.open();
  const std::string badResolution = "FAIL - Unsupported value of ICAP_UNITS";
  // A text that is not supported is answered with OK and leaves the setting alone, as with
  // 'TWPT_CMYK' or 'Tray', while a missing or mistyped argument fails. Resolutions lose their
  // fraction, 150.9 becoming 150. Cut to 32 bits, 2^32 + 300 would pass for a valid 300, so it
  // must be refused before any conversion; the 150 read afterwards shows that the refused values
  // changed nothing.
  expectExchanges({
      {"SetColorMode('TWPT_GRAY')", "true", "OK"},
      {"SetColorMode('TWPT_CMYK')", "true", "OK"},
      {"SetColorMode()", "false", "FAIL"},
      {"ColorMode()", "'TWPT_GRAY'", "OK"},
      {"SetUnit('TWUN_PIXELS')", "true", "OK"},
      {"Unit()", "'TWUN_INCHES'", "OK"},
      {"Resolution()", "300", "OK"},
      {"SetResolution(150.9)", "true", "OK"},
      {"SetResolution(-5)", "false", badResolution},
      {"SetResolution(0/0)", "false", badResolution},
      {"SetResolution(2^32 + 300)", "false", badResolution},
      {"Resolution()", "150", "OK"},
      {"SetRectangle({0, 0, 1, 1, 'more'})", "true", "OK"},
      {"SetRectangle({0, 0, 1})", "false", "FAIL"},
      {"SetRectangle(1)", "false", "FAIL"},
      {"Rectangle()", "{0, 0, 1.6, 2}", "OK"},
      {"SetPaperSource('Tray')", "true", "OK"},
      {"SetPaperSource(true)", "false", "FAIL - wrong agument type"},
      {"PaperSource()", "'Flat'", "OK"},
      {"SetCMS('anything')", "true", "OK"},
      {"SetLoginPassword('USER', 'alice', 'secret')", "",
       "FAIL - The AccountingMode not present. Mast be: SetLoginPassword(strAccountingMode, "
       "strPermisionType, strLogin, strPassword)"},
  });
}

TEST_F(LuaTable, TransfersHaveTheirOrder) {
  rig.open();
  const std::string notInited = "FAIL - Transfer must be inited first.";
  const std::string inited = "FAIL - Transfer is previusly inited.";
  // Five calls are refused before InitTransfer, and Acquire is refused after it, as it cannot run
  // within a transfer. GetNextImage fails in both states, but with a bare FAIL in the second, when
  // no StartGetAllImages has succeeded yet.
  expectExchanges({
      {"GetImage()", "nil, -1", notInited},
      {"GetAllImages()", "nil, -1", notInited},
      {"StartGetAllImages()", "false", notInited},
      {"GetNextImage()", "nil, -1", notInited},
      {"CloseTransfer()", "false", notInited},
      {"InitTransfer()", "true", "OK"},
      {"InitTransfer()", "false", inited},
      {"Acquire()", "nil, -1", inited},
      {"GetNextImage()", "nil, -1", "FAIL"},
      {"CloseTransfer()", "true", "OK"},
  });
}

// Uses ScanTest directly because LuaTable builds its rig before the test's body runs, too early
// for the changes to the settings. Lengths are in 1200ths of an inch: 14028 gives 11.69 and 16800
// gives 14.
TEST_F(ScanTest, SizesAreTheScannersExceptForTheSpecialModel) {
  settings.model = {.flatbedLength = 14028, .feederLength = 16800};
  const char* const sizes =
      "local flat = dsm:Rectangle() dsm:SetPaperSource('ADF') "
      "return dsm:GetMaxSizeOfFlat(), dsm:GetMaxSizeOfFeeder(), flat[4], dsm:Rectangle()[4]";
  // For the special model the flatbed counts as 14.04 inches. The feeder still reports 14, but the
  // rectangle chosen for it is 14.04 long as well.
  for (const auto& [product, expected] :
       {std::pair{"Any", "{8.5, 11.69}, {8.5, 14}, 11.69, 14"},
        {"Kelvane QMF-410x Series", "{8.5, 14.04}, {8.5, 14}, 14.04, 14.04"}}) {
    ScanRig rig(settings, product);
    rig.open();
    EXPECT_EQ(rig.run(sizes), expected);
  }

  // Now 15 inches, which would be 1125 lines at 75 dots per inch. The page has 1080, or 14.4
  // inches, so neither the flatbed's length nor the reported 14.04 decides what is scanned.
  settings.model.flatbedLength = 18000;
  ScanRig rig(settings, "Kelvane QMF-410x Series");
  rig.open("dsm:SetColorMode('TWPT_BW') dsm:SetResolution(75)");
  ASSERT_EQ(rig.scan(Way::Acquire), "0");
  EXPECT_EQ(rig.pages()[0]->Height(), 1080u);
}

TEST_F(ScanTest, ALoginHoldsFromAfterOpeningUntilAcquireFails) {
  settings.security = {.encryptBlocks = true, .account = simulator::Account{.password = "1234"}};
  ScanRig rig(settings);
  // The password is passed as a number and has to reach the scanner as the text "1234".
  const std::string login = "SetLoginPassword('ACCOUNTING', 'GROUP', 'alice', 1234)";
  EXPECT_EQ(rig.call(login), "true");
  // Opening discards the login given before it, so the scan that follows is refused until the
  // login is repeated.
  rig.open(kFeeder);
  EXPECT_EQ(rig.scan(Way::Acquire), "nil, -1");

  rig.call(login);
  EXPECT_EQ(rig.scan(Way::Acquire), "0");
  expectServedPages(rig, 1);
  EXPECT_TRUE(rig.scanner.logins().at(0).group);

  // The open cover makes one Acquire fail, and that failure drops the login. The next one
  // therefore ends with an authentication error, though the cover is no longer the cause.
  rig.scanner.inject(simulator::State::CoverOpen, {.opcode = Opcode::Reserve});
  EXPECT_EQ(rig.scan(Way::Acquire), "nil, -1");
  EXPECT_EQ(rig.scan(Way::Acquire), "nil, -1");
  EXPECT_THAT(rig.takeErrors(),
              ElementsAre("Error:##err_kf_authentication_error##", "Error:##err_kf_cover_open##",
                          "Error:##err_kf_authentication_error##"));
}

}  // namespace
}  // namespace test
