// Scanners that want a login and encrypt their pages.

#include <gmock/gmock.h>

#include <algorithm>

#include "desk.h"
#include "support/bytes.h"

namespace test {
namespace {

using simulator::Compression;
using simulator::KeyFlaw;
using simulator::KeySize;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Scans from simulated scanners that demand an account and encrypt their blocks, and checks both
// the pages and what passes between host and scanner. The source is opened first, then logIn()
// hands over the credentials, and the transfer after that puts them to use. Refused logins and bad
// public keys must end without a page. The last test searches the received bytes, the logs and the
// output for the password and the session key.
constexpr const char* kPassword = "correct-horse";

simulator::Settings secureScanner(KeySize keySize = KeySize::Aes128) {
  simulator::Settings settings = smallScanner(1);
  settings.security = {.encryptBlocks = true,
                       .account = simulator::Account{.user = "alice", .password = kPassword},
                       .keySize = keySize};
  return settings;
}

// Must answer true even for a wrong password, since the refusal comes with the transfer that
// follows.
void logIn(Desk& desk, const std::string& password = kPassword) {
  desk.host.require("dsm:SetLoginPassword('ACCOUNTING', 'USER', 'alice', " + inLua(password) + ")");
}

using Cipher = std::tuple<KeySize, Compression>;
class EncryptedPages : public testing::TestWithParam<Cipher> {};

std::string nameOfCipher(const testing::TestParamInfo<Cipher>& cipher) {
  const auto [keySize, compression] = cipher.param;
  return std::string(keySize == KeySize::Aes128 ? "Aes128" : "Aes256") +
         (compression == Compression::None   ? "Raw"
          : compression == Compression::Jpeg ? "Jpeg"
                                             : "Jbig");
}

// Two key sizes by three codings make six cases, with names such as "Aes256Jbig".
INSTANTIATE_TEST_SUITE_P(EndToEnd, EncryptedPages,
                         testing::Combine(testing::Values(KeySize::Aes128, KeySize::Aes256),
                                          testing::Values(Compression::None, Compression::Jpeg,
                                                          Compression::Jbig)),
                         nameOfCipher);

TEST_P(EncryptedPages, ArriveAfterALogin) {
  const auto [keySize, compression] = GetParam();
  simulator::Settings settings = secureScanner(keySize);
  if (compression == Compression::Jpeg) settings.coding.jpeg = simulator::JpegOptions{};
  if (compression == Compression::Jbig) settings.coding.jbig = simulator::JbigOptions{};
  Desk desk(settings);
  for (const Way way : {Way::Acquire, Way::GetNextImage}) {
    SCOPED_TRACE(nameOf(way));
    // The source is closed at the end of each round, so the login is given anew after each
    // opening.
    desk.openSource();
    logIn(desk);
    // openSource() has chosen colour, and JBIG is a coding for bilevel pages.
    if (compression == Compression::Jbig) desk.host.require("dsm:SetColorMode('TWPT_BW')");
    desk.expectToScan(way, 2);
    desk.host.require("dsm:CloseSource()");
  }
  // Shows that the page really travelled in the coding under test, and not in another that the
  // host can read as well. A key of 128 bits has 16 bytes, one of 256 bits has 32.
  EXPECT_EQ(desk.scanner->pages().at(0).compression, compression);
  EXPECT_EQ(desk.scanner->sessionKey().size(), keySize == KeySize::Aes128 ? 16u : 32u);
}

TEST(EndToEnd, AWrongPasswordMovesNoPaperAndTheRightOneThenScans) {
  Desk desk(secureScanner());
  desk.openSource();
  logIn(desk, "wrong");
  const Reply refusal = desk.scan(Way::GetImage).back();
  EXPECT_EQ(refusal.results, "nil, -1");
  EXPECT_EQ(refusal.errors, errorKey("##err_kf_authentication_error##"));
  EXPECT_THAT(desk.scanner->pages(), testing::IsEmpty());
  // A refused login must not leave the scanner reserved. The right password then has to work in
  // the same open source.
  EXPECT_FALSE(desk.scanner->reserved());

  logIn(desk);
  desk.expectToScan(Way::GetImage, 1);
}

TEST(EndToEnd, AFlawedPublicKeyIsASecurityErrorAndGetsNoPassword) {
  for (const KeyFlaw flaw : {KeyFlaw::OverlongLength, KeyFlaw::OffCurve}) {
    simulator::Settings settings = secureScanner();
    settings.security.keyFlaw = flaw;
    Desk desk(settings);
    desk.openSource();
    logIn(desk);
    const Reply refusal = desk.scan(Way::Acquire).back();
    EXPECT_EQ(refusal.results, "nil, -1");
    EXPECT_THAT(refusal.errors, Contains("Error:##err_kf_security_error##"));
    // The exchange must have been reached; otherwise the missing login request below would prove
    // nothing about how the key was judged.
    EXPECT_THAT(desk.scanner->opcodes(), Contains(simulator::Opcode::ExchangePublicKey));
    EXPECT_THAT(desk.scanner->opcodes(), Not(Contains(simulator::Opcode::UserAuthentication)));
  }
}

// As it is, or as hexadecimal digits in either case and with anything but digits between them.
bool shows(std::string text, const Bytes& secret) {
  // Searched before the text is altered below. An empty secret is found in any text, so a session
  // key that was never set fails the test instead of passing it.
  if (text.find(std::string(secret.begin(), secret.end())) != text.npos) return true;
  // The prefixes go first, because their zeros are digits and would stay between the bytes: "0xAB,
  // 0xCD" has to end up as "abcd", not "0ab0cd".
  for (size_t at = 0; (at = text.find("0x", at)) != text.npos;) text.erase(at, 2);
  // std::isxdigit() is undefined for negative values, which a plain char from beyond ASCII may
  // have, hence the unsigned parameter.
  std::erase_if(text, [](unsigned char letter) { return !std::isxdigit(letter); });
  std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  return text.find(toHex(secret)) != text.npos;
}

TEST(EndToEnd, NeitherPasswordNorKeyShowsOnTheWireOrInALog) {
  const TempFolder logs;
  auto machine = machineUnderTest();
  // Asked for while the machine is still here, since it is moved into the Desk below.
  std::string folder = machine->pathOf(logs.path());
  std::replace(folder.begin(), folder.end(), '\\', '/');
  writeFile(logs / "Debug.cfg",
            "log4cplus.rootLogger=TRACE, FILE\n"
            "log4cplus.appender.FILE=log4cplus::FileAppender\n"
            "log4cplus.appender.FILE.File=" +
                folder + "/framework.log\n");
  Desk desk(secureScanner(), std::move(machine), networkScanner,
            {"KF_HOST_LOG=" + folder + "/host.log"});
  // The Desk has opened `dsm` already, so it is closed, given the folder with Debug.cfg in it and
  // opened again. This goes through call() because the line does not answer true.
  desk.host.call("dsm:CloseDSM(); pathOfPixmotApp = " + inLua(folder));
  desk.openDsm(desk.host);
  desk.openSource();
  logIn(desk);
  desk.expectToScan(Way::GetImage, 1);
  desk.host.call("dsm:CloseDSM()");

  const Bytes wire = desk.scanner->received();
  const std::string frameworkLog = readFile(logs / "framework.log");
  const std::string hostLog = readFile(logs / "host.log");
  // Both logs must hold text from the run, or the search below would pass on empty files.
  EXPECT_THAT(frameworkLog, HasSubstr("Timeout Routine start"));
  EXPECT_THAT(hostLog, HasSubstr("pushBitmap"));
  for (const std::string& text :
       {std::string(wire.begin(), wire.end()), frameworkLog, hostLog, desk.host.output()}) {
    EXPECT_FALSE(shows(text, bytesOf(kPassword))) << text;
    EXPECT_FALSE(shows(text, desk.scanner->sessionKey())) << text;
  }
}

}  // namespace
}  // namespace test
