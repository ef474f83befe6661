/*
 * Answers a host's commands as a scanner would, keeping the state of the session, the job and the
 * page between them. A session starts with Reserve and, where the settings ask for it, a key
 * exchange and a login, without which SetWindow is refused. SetWindow plans the job; then READ
 * announces a block and READ IMAGE delivers it, in turns, until the page runs out and the next
 * READ starts another. Release clears the session, while Abort ends just the job.
 */
#include "simulator/device.h"

#include <stdexcept>

#include "simulator/inquiry.h"
#include "simulator/key_agreement.h"
#include "simulator/login.h"

namespace simulator {
namespace {

// In requests.
constexpr Field kWaitSeconds{4, 2};
constexpr Field kStartFirstPage{6};
constexpr Field kStartNow{7};
constexpr Field kUpright{6};
constexpr Field kHostBlobSize{4};
constexpr Range kHostBlob{5, kKeyBlobSize};

// In replies.
constexpr Field kWarmUpTime{6, 2};
constexpr Field kWaitValue{9, 2};
constexpr Field kOwnBlobSize{9};
constexpr Range kOwnBlob{10, kKeyBlobSize};
constexpr Field kLoginResult{9};
constexpr Field kBlockSize{4, 4};
constexpr Field kBlockLines{8, 2};
constexpr Field kBlockWidth{10, 2};

constexpr std::chrono::milliseconds kWarmUpUnit{10};

}  // namespace

Device::Device(const Settings& settings, Surroundings& surroundings)
    : settings_(settings),
      surroundings_(surroundings),
      paper_(settings.paper),
      store_(settings),
      warmUpRounds_(settings.timing.warmUpRounds) {}

// Tells the page and block that a command is about, counted before execute moves on. Without a
// current page, a read concerns block 1 of the next one.
void Device::locate(Command& command) const {
  if (command.opcode == Opcode::ObjectPosition) {
    command.page = paper_.nextNumber();
  } else if (command.opcode == Opcode::Read || command.opcode == Opcode::ReadImage) {
    command.page = page_ ? page_->number : paper_.nextNumber();
    command.block = page_ ? static_cast<unsigned>(page_->next) + 1 : 1;
  }
}

Device::Reply Device::execute(const Command& command) {
  // Image data skips the reply builder, because sendBlock shares the stored bytes and does not
  // copy them.
  if (command.opcode == Opcode::ReadImage) return sendBlock();
  return std::make_shared<const Bytes>(understands(command.opcode)
                                           ? answer(command.opcode, command.request)
                                           : replyWith(command.opcode, Status::NotSupported));
}

// The warm-up rounds and the block store are left alone, so a new session neither warms up again
// nor has to draw known pages anew.
void Device::reset() {
  endJob();
  cipher_.reset();
  loggedIn_ = false;
  upright_ = false;
  startPolls_ = 0;
  reserved_ = false;
}

bool Device::understands(Opcode opcode) const {
  const Model& model = settings_.model;
  switch (opcode) {
    case Opcode::ExtendedInquiry:
      return model.extendedInquiry;
    case Opcode::SetExtendedWindow:
      return model.extendedWindow;
    case Opcode::CheckStartEvent:
      return model.panelStart || model.anotherPage;
    case Opcode::ExchangePublicKey:
      // A login needs the key as well, since logIn reads the request with the cipher.
      return settings_.security.encryptBlocks || settings_.security.account;
    case Opcode::UserAuthentication:
      return settings_.security.account.has_value();
    default:
      return !nameOf(opcode).empty();
  }
}

bool Device::paperInFeeder() const { return settings_.model.feeder && paper_.paperInFeeder(); }

Bytes Device::answer(Opcode opcode, ByteView request) {
  switch (opcode) {
    case Opcode::Inquiry:
      return inquiryReply(settings_, paperInFeeder());
    case Opcode::ExtendedInquiry:
      return extendedInquiryReply(settings_);
    case Opcode::Reserve:
      return reserve();
    case Opcode::ExchangePublicKey:
      return exchangeKey(request);
    case Opcode::UserAuthentication:
      return logIn(request);
    case Opcode::CheckStartEvent:
      return checkStart(request);
    case Opcode::SetExtendedWindow:
      // Takes effect with the next SetWindow, which hands it to planJob.
      upright_ = settings_.model.rotation != Rotation::None && kUpright.get(request) == 1;
      return goodReply(opcode);
    case Opcode::SetWindow:
      return setWindow(request);
    case Opcode::ObjectPosition:
      return positionPage();
    case Opcode::Read:
      return announceBlock();
    case Opcode::Abort:
      endJob();
      return goodReply(opcode);
    case Opcode::Release:
      reset();
      return goodReply(opcode);
    default:
      return {};
  }
}

Bytes Device::reserve() {
  // With 2 rounds, the first two calls answer that the device is warming up, and the third
  // reserves it.
  if (warmUpRounds_ > 0) {
    --warmUpRounds_;
    Bytes reply = replyWith(Opcode::Reserve, State::WarmingUp);
    // The time is sent in units of 10 ms, so 30 seconds become 3000.
    kWarmUpTime.set(reply, settings_.timing.warmUpTime / kWarmUpUnit);
    return reply;
  }
  reserved_ = true;
  return goodReply(Opcode::Reserve);
}

Bytes Device::exchangeKey(ByteView request) {
  const auto agreement = agreeOnKey(kHostBlob.get(request), randomPrivateKey(), settings_.security);
  if (!agreement || kHostBlobSize.get(request) != kKeyBlobSize) {
    return replyWith(Opcode::ExchangePublicKey, State::SecurityError);
  }
  // The cipher is replaced only after both checks, so a failed exchange leaves the former one in
  // place.
  cipher_ = Cipher{agreement->sessionKey, settings_.security.iv};
  surroundings_.keyAgreed(agreement->sessionKey);

  Bytes reply = goodReply(Opcode::ExchangePublicKey);
  kOwnBlobSize.set(reply, kKeyBlobSize);
  kOwnBlob.set(reply, agreement->publicBlob);
  return reply;
}

Bytes Device::logIn(ByteView request) {
  const auto login = cipher_ ? readLogin(request, *cipher_) : std::nullopt;
  if (!login) return replyWith(Opcode::UserAuthentication, State::SecurityError);
  surroundings_.loginTried(*login);
  // The account is present, because understands turns this opcode down without one.
  const LoginResult result = judge(*login, *settings_.security.account);
  loggedIn_ = result == LoginResult::Success;

  // A rejected login still gets a good reply, and only the result field tells the host. It also
  // cancels an earlier successful login.
  Bytes reply = goodReply(Opcode::UserAuthentication);
  kLoginResult.set(reply, result);
  return reply;
}

Bytes Device::checkStart(ByteView request) {
  const auto& pressAfter = settings_.timing.pressStartAfter;
  // The exchange comes first, so a press of the button is used up by this poll even if another
  // condition would start the scan as well. With pressStartAfter at 3, three polls answer Busy and
  // the fourth starts.
  const bool started = startPressed_.exchange(false) || kStartNow.get(request) != 0 ||
                       (kStartFirstPage.get(request) != 0 && !job_) ||
                       (pressAfter && startPolls_ >= *pressAfter);
  startPolls_ = started ? 0 : startPolls_ + 1;
  if (started) paper_.layOnFlatbed();

  Bytes reply = replyWith(Opcode::CheckStartEvent, started ? Status::Good : Status::Busy);
  kWaitValue.set(reply, kWaitSeconds.get(request));
  return reply;
}

Bytes Device::setWindow(ByteView request) {
  const Security& security = settings_.security;
  // startPage relies on this check when it uses the cipher for encrypted blocks.
  if ((security.encryptBlocks && !cipher_) || (security.account && !loggedIn_)) {
    return replyWith(Opcode::SetWindow, State::SecurityError);
  }
  // The old job ends before the feeder is looked at and the new one is planned. If planning fails,
  // no job is left.
  endJob();
  job_ = planJob(request, settings_, upright_, paperInFeeder());
  if (!job_) return replyWith(Opcode::SetWindow, State::InvalidArea);
  paper_.startJob();
  return windowReply(*job_, settings_.model);
}

Bytes Device::positionPage() {
  // What is left of the current page is dropped, so the next READ takes a new one. Here the paper
  // is only asked whether there is one.
  page_.reset();
  if (!job_) return replyWith(Opcode::ObjectPosition, State::InvalidArea);
  if (!paper_.hasPage(*job_)) return replyWith(Opcode::ObjectPosition, State::NoDocument);
  return goodReply(Opcode::ObjectPosition);
}

Bytes Device::announceBlock() {
  if (!job_) return replyWith(Opcode::Read, State::InvalidArea);
  if (!page_ && !startPage()) return replyWith(Opcode::Read, State::NoDocument);

  const std::vector<Block>& blocks = *page_->blocks;
  const Block& block = blocks.at(page_->next);
  const size_t done = page_->next + 1;
  // Spreads the page time over the blocks: with 2 seconds and 4 blocks, the first is due after 0.5
  // seconds. Multiplying before dividing keeps the rounding error from adding up.
  const auto scanTime = settings_.timing.pageTime * std::ptrdiff_t(done) / std::ssize(blocks);
  surroundings_.pauseUntil(page_->start + scanTime);
  // The position does not move yet, so a second READ announces the same block again.
  page_->announced = true;

  Bytes reply =
      goodReply(Opcode::Read, done == blocks.size() ? Message::EndBlock : Message::LinkBlock);
  kBlockSize.set(reply, block.data.size());
  kBlockLines.set(reply, block.lines);
  kBlockWidth.set(reply, block.width);
  return reply;
}

Device::Reply Device::sendBlock() {
  if (!page_ || !page_->announced) throw std::runtime_error("READ IMAGE without a READ before it");
  // This pointer leads to one block's bytes but shares ownership of the whole list, so the data
  // outlives the reset of page_ below.
  Reply data(page_->blocks, &(*page_->blocks)[page_->next].data);
  page_->announced = false;
  // After the last block there is no page, which makes the next READ start one.
  if (++page_->next == page_->blocks->size()) page_.reset();
  return data;
}

bool Device::startPage() {
  // Taken before the blocks are made, so that drawing and compressing count towards the page time.
  const Instant start = std::chrono::steady_clock::now();
  const auto page = paper_.takePage(*job_);
  if (!page) return false;
  surroundings_.pageStarted(*page);
  const bool encrypt = settings_.security.encryptBlocks;
  page_ = {page->number, encrypt ? store_.encrypted(*page, *cipher_) : store_.plain(*page), start};
  return true;
}

// May be called without a job; the paper is then not told of an end.
void Device::endJob() {
  if (job_) paper_.endJob();
  job_.reset();
  page_.reset();
}

}  // namespace simulator
