/*
 * Turns the command line into Options by way of one table, in which each row holds an option's
 * name, its value's name, its help and the function that applies it. parseOptions() looks up each
 * argument there and hands the value to that function, which writes into the Options being built;
 * helpText() prints the same rows. The small parsers at the top accept a text whole or throw
 * through refuse(), and parseOptions() puts the option's name before the message.
 */
#include "simulator/kfsim/options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "simulator/resolution.h"

namespace simulator {
namespace {

using Text = std::string_view;

// Declared as not returning, so that choose() may end in a call to it without returning a value.
[[noreturn]] void refuse(Text value) {
  throw std::invalid_argument(std::string("'").append(value).append("' is not understood"));
}

// Takes what stands before the next `separator` off the front of `text`.
Text takeUntil(Text& text, char separator) {
  // From "8.5x14" with 'x' this returns "8.5" and leaves "14". Without a separator the whole text
  // is taken and nothing is left; the min() then keeps remove_prefix() within the text.
  const Text head = text.substr(0, text.find(separator));
  text.remove_prefix(std::min(head.size() + 1, text.size()));
  return head;
}

template <typename T = unsigned, typename... Format>
T number(Text text, Format... format) {
  T value{};
  // std::from_chars skips no spaces and takes no plus sign, and it reports a value that does not
  // fit T. As the end is tested too, "12x" is refused rather than read as 12. The format is a base
  // for integers.
  const auto [end, error] = std::from_chars(text.begin(), text.end(), value, format...);
  if (error != std::errc() || end != text.end()) refuse(text);
  return value;
}

unsigned numberFrom1(Text text, unsigned largest = UINT_MAX) {
  const unsigned value = number(text);
  if (value == 0 || value > largest) refuse(text);
  return value;
}

template <typename T>
T choose(Text text, std::initializer_list<std::pair<Text, T>> choices) {
  for (const auto& choice : choices) {
    // The match is exact, capitals included. T has to be named by the caller, because it cannot be
    // deduced from nested braces.
    if (choice.first == text) return choice.second;
  }
  refuse(text);
}

uint32_t inches(Text text) {
  constexpr double kLongest = 255;
  const auto value = number<double>(text);
  // Written as a negated condition so that "nan", which from_chars accepts for a double, is
  // refused as well.
  if (!(value > 0 && value <= kLongest)) refuse(text);
  return static_cast<uint32_t>(std::lround(value * kUnitsPerInch));
}

void setSize(Options& options, Text text) {
  Model& model = options.settings.model;
  model.width = inches(takeUntil(text, 'x'));
  // One length serves both flatbed and feeder, although their defaults differ. If the 'x' is
  // missing, nothing is left for the length and inches() refuses it.
  model.flatbedLength = model.feederLength = inches(text);
}

void setResolutions(Options& options, Text text) {
  if (text.empty()) refuse(text);
  auto& dpis = options.settings.model.resolutions;
  // The list given replaces the default one. "300,600" is taken apart in two rounds; in "300,,600"
  // the second entry is empty and number() refuses it.
  for (dpis.clear(); !text.empty();) {
    const Text dpi = takeUntil(text, ',');
    dpis.push_back(number(dpi));
    // A dpi of 0 in the result marks a resolution that the table of known ones lacks.
    if (resolutionWith(&Resolution::dpi, dpis.back()).dpi == 0) refuse(dpi);
  }
}

void setRotation(Options& options, Text text) {
  options.settings.model.rotation = choose<Rotation>(
      text, {{"device", Rotation::Device}, {"host", Rotation::Host}, {"mixed", Rotation::Mixed}});
}

void setRaw(Options& options, Text text) {
  Coding& coding = options.settings.coding;
  coding.colorPlanes = choose<bool>(text, {{"pixels", false}, {"planes", true}});
  // Without these two, image data would still be offered compressed. The JPEG settings go with
  // them, so a quality given earlier is lost.
  coding.jpeg.reset();
  coding.jbig.reset();
}

void setQuality(Options& options, Text text) {
  constexpr unsigned kBest = 100;
  const auto quality = static_cast<int>(numberFrom1(text, kBest));
  // After --raw there are no JPEG settings to change: the value is still checked, then dropped.
  if (auto& jpeg = options.settings.coding.jpeg) jpeg->quality = quality;
}

void setPace(Options& options, Text text) {
  const unsigned pages = numberFrom1(text);
  // Converted to microseconds before dividing, to keep fractions of a second: 40 pages a minute
  // give 60,000,000 / 40 = 1,500,000, that is 1.5 s a page. The divisor is at least 1 thanks to
  // numberFrom1().
  options.settings.timing.pageTime = std::chrono::microseconds(std::chrono::minutes(1)) / pages;
}

void setEncryption(Options& options, Text text) {
  Security& security = options.settings.security;
  security.keySize = choose<KeySize>(text, {{"128", KeySize::Aes128}, {"256", KeySize::Aes256}});
  security.encryptBlocks = true;
}

void setLogin(Options& options, Text text) {
  const Text user = takeUntil(text, ':');
  // Only the first colon separates, so a password may contain more of them; without a colon it is
  // empty. The whole account is replaced, which puts its other members back to their defaults.
  options.settings.security.account = {.user = std::string(user), .password = std::string(text)};
}

void setIv(Options& options, Text text) {
  Iv& iv = options.settings.security.iv;
  // Two hex digits make a byte. Testing the length first keeps each substr() below within the
  // text.
  if (text.size() != 2 * iv.size()) refuse(text);
  for (size_t i = 0; i < iv.size(); ++i) iv[i] = number<uint8_t>(text.substr(2 * i, 2), 16);
}

void setKeyFlaw(Options& options, Text text) {
  options.settings.security.keyFlaw =
      choose<KeyFlaw>(text, {{"length", KeyFlaw::OverlongLength}, {"point", KeyFlaw::OffCurve}});
}

Fault faultNamed(Text name, size_t afterBytes) {
  // Only cut and stall use the byte count; for the other kinds it is ignored.
  return choose<Fault>(name, {{"no-document", State::NoDocument},
                              {"jam", State::Jam},
                              {"cover-open", State::CoverOpen},
                              {"warming-up", State::WarmingUp},
                              {"locked", State::Locked},
                              {"invalid-area", State::InvalidArea},
                              {"busy-state", State::Busy},
                              {"security-error", State::SecurityError},
                              {"banknote", State::Banknote},
                              {"quota", State::QuotaExceeded},
                              {"busy", Status::Busy},
                              {"in-use", Status::InUse},
                              {"cancel", Status::Cancel},
                              {"not-supported", Status::NotSupported},
                              {"cut", fault::Cut{afterBytes}},
                              {"stall", fault::Stall{afterBytes}},
                              {"garbage", fault::Garbage{}}});
}

void addFault(Options& options, Text text) {
  const Text name = takeUntil(text, ',');
  When when;
  unsigned afterBytes = 0;
  // For "jam,page=3,block=2" the name is "jam", then each round takes one condition and splits it
  // at '=', setting when.page to 3 and when.block to 2.
  while (!text.empty()) {
    Text value = takeUntil(text, ',');
    const Text key = takeUntil(value, '=');
    // The one condition whose value is a name and not a number, so it is handled apart from the
    // others.
    if (key == "at") {
      when.opcode = opcodeNamed(value);
      if (!when.opcode) refuse(value);
    } else {
      // Picks the variable that the number goes to; an unknown key is refused before anything is
      // stored.
      unsigned* const setting = choose<unsigned*>(key, {{"command", &when.command},
                                                        {"page", &when.page},
                                                        {"block", &when.block},
                                                        {"times", &when.times},
                                                        {"bytes", &afterBytes}});
      *setting = number(value);
    }
  }
  // The fault is built only now because its byte count may stand anywhere among the conditions.
  // Repeated options add up here instead of replacing each other.
  options.faults.emplace_back(faultNamed(name, afterBytes), when);
}

struct Option {
  Text name;
  Text value;  // what the help calls it; empty for a switch
  Text help;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // options passed in.
  void (*apply)(Options&, Text);
};

// The help follows this order. Defaults named in the help texts are plain words, to be changed
// along with the settings they describe.
constexpr Option kOptions[] = {
    {"--address", "IPV4|any", "where to listen (127.0.0.1); any: a free one in 127.0.0.0/8",
     [](Options& o, Text v) { o.settings.address = v == "any" ? "" : v; }},
    {"--name", "TEXT", "vendor and product (Kelvane Simulator)",
     [](Options& o, Text v) { o.settings.model.name = v; }},
    {"--size", "WIDTHxLENGTH", "largest scan area in inches (8.5x11.7, feeder 8.5x14)", setSize},
    {"--resolutions", "DPI,...", "those on offer (75,100,150,200,300,600,1200)", setResolutions},
    {"--rotation", "WHO", "documents lie upright; device, host or mixed turns them", setRotation},
    {"--sheets", "N", "sheets in the feeder at the start of each job (3)",
     [](Options& o, Text v) { o.settings.paper.sheets = number(v); }},
    {"--no-refill", "", "the feeder is loaded only once",
     [](Options& o, Text) { o.settings.paper.refill = false; }},
    {"--long-edge", "", "back sides arrive upside down, for long-edge duplex (the default)",
     [](Options& o, Text) { o.settings.paper.longEdge = true; }},
    {"--short-edge", "", "back sides arrive upright, for short-edge duplex",
     [](Options& o, Text) { o.settings.paper.longEdge = false; }},
    {"--noise", "LEVELS", "sensor noise (0; 3 is typical)",
     [](Options& o, Text v) { o.settings.paper.noise = number<uint8_t>(v); }},
    {"--distinct-pages", "N", "repeat pages after N, and code each only once",
     [](Options& o, Text v) { o.settings.paper.distinctPages = number(v); }},
    {"--raw", "pixels|planes", "no JPEG or JBIG; colour by pixel, or in planes for each line",
     setRaw},
    {"--quality", "N", "of JPEG, 1 to 100 (85)", setQuality},
    {"--block-lines", "N", "lines in an image block (128)",
     [](Options& o, Text v) { o.settings.coding.blockLines = numberFrom1(v, UINT16_MAX); }},
    {"--pace", "PAGES", "pages a minute (as fast as it can)", setPace},
    {"--warm-up", "N", "answer the first N reservations with \"warming up\"",
     [](Options& o, Text v) { o.settings.timing.warmUpRounds = number(v); }},
    {"--press-start-after", "N", "press the panel's Start after N polls by the host (0)",
     [](Options& o, Text v) { o.settings.timing.pressStartAfter = number(v); }},
    {"--encrypt", "128|256", "encrypt the image blocks with a key of this size", setEncryption},
    {"--login", "USER:PASSWORD", "want a login, in any accounting mode", setLogin},
    {"--iv", "HEX", "the cipher's IV, 32 digits (000102...0f)", setIv},
    {"--bad-key", "length|point", "send a public key that is too long, or off the curve",
     setKeyFlaw},
    {"--fault", "KIND[,WHEN...]", "make something go wrong; see below; may be repeated", addFault},
    {"--save", "FOLDER", "write each page upright, as page-N.ppm, .pgm or .pbm",
     [](Options& o, Text v) { o.saveFolder = v; }},
    {"--verbose", "", "print each command", [](Options& o, Text) { o.verbose = true; }},
    {"--help", "", "print this", [](Options& o, Text) { o.help = true; }},
};

constexpr Text kIntroduction = R"(Usage: kfsim [OPTION]...
A simulated scanner with a flatbed and a duplex feeder, on TCP port 9400. It prints
"kfsim: listening on ADDRESS:9400" when it is ready and runs until it is interrupted.
For the USB road, give the stand-in device-manager library its address as the model text (MDL).

)";

// The kinds and conditions listed here repeat the names in faultNamed() and addFault(), and a new
// one has to be added in both places.
constexpr Text kFaultHelp = R"(
KIND is a scanner state: no-document, jam, cover-open, warming-up, locked, invalid-area,
  busy-state, security-error, banknote, quota; a status: busy, in-use, cancel, not-supported;
  or cut (the connection), stall (until the host hangs up), garbage.
A fault strikes the first command that fits every WHEN; all are counted from 1:
  command=N (the Nth or a later one), at=NAME (as --verbose prints it), page=N, block=N.
  With times=N it strikes N commands; with bytes=N a cut or stall lets N bytes of the reply out.

Example: kfsim --sheets 5 --pace 40 --fault jam,page=3,block=2
)";

}  // namespace

// Works from left to right, so a later option overrides an earlier one that sets the same thing.
// Arguments after --help are still parsed and may still be refused.
Options parseOptions(std::span<const char* const> arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string name = arguments[i];
    const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const Option& known) { return known.name == name; });
    if (option == std::end(kOptions)) refuse(name);
    const bool takesValue = !option->value.empty();
    // For an option with a value, i moves on to that value, which is taken as it is even if it
    // starts with dashes. A switch leaves i alone, since the first operand is then false.
    if (takesValue && ++i == arguments.size()) throw std::invalid_argument(name + " needs a value");
    try {
      option->apply(options, takesValue ? arguments[i] : "");
    } catch (const std::invalid_argument& error) {
      // Tells the user which option was at fault: "--pace: '0' is not understood".
      throw std::invalid_argument(name + ": " + error.what());
    }
  }
  return options;
}

std::string helpText() {
  constexpr size_t kHelpColumn = 28;
  std::string text(kIntroduction);
  for (const Option& option : kOptions) {
    std::string line = "  " + std::string(option.name) + ' ' + std::string(option.value);
    // Pads the left column but would also cut it at 28 characters, so an option's name and value
    // name together must stay short, at most 24 characters to leave a space before the help.
    line.resize(kHelpColumn, ' ');
    text += line.append(option.help) + '\n';
  }
  return text.append(kFaultHelp);
}

}  // namespace simulator
