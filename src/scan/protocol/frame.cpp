#include "scan/protocol/frame.h"

#include <algorithm>

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr size_t kHeaderSize = 4;

struct RequestShape {
  size_t size;
  uint8_t announcedLength;
};

constexpr RequestShape kBareRequest = {kHeaderSize, 0};
constexpr RequestShape kLongRequest = {Frame::kLongestSize, Frame::kLongestSize - kHeaderSize};
// The device expects 0x13 here although 21 bytes follow.
constexpr RequestShape kWindowRequest = {25, 0x13};

RequestShape shapeOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::SetWindow:
      return kWindowRequest;
    case Opcode::ExtendedInquiry:
    case Opcode::CheckStartEvent:
    case Opcode::TimeoutProtocol:
    case Opcode::SetExtendedWindow:
    case Opcode::ExchangePublicKey:
    case Opcode::UserAuthentication:
      return kLongRequest;
    default:
      return kBareRequest;
  }
}

}  // namespace

const char* toText(QTRXProtocolStatus status) {
  switch (status) {
    case QTRXProtocolStatus::GOOD:
      return "GOOD";
    case QTRXProtocolStatus::CHECK_CONDITION:
      return "CHECK_CONDITION";
    case QTRXProtocolStatus::CANCEL:
      return "CANCEL";
    case QTRXProtocolStatus::BUSY:
      return "BUSY";
    case QTRXProtocolStatus::SCANNER_IN_USE:
      return "SCANNER_IN_USE";
    case QTRXProtocolStatus::NOT_SUPPORT:
      return "NOT_SUPPORT";
  }
  return "";
}

const char* toText(QTRXMessageCode code) {
  switch (code) {
    case QTRXMessageCode::NO_CODE:
      return "NO_CODE";
    case QTRXMessageCode::INFO:
      return "INFO";
    case QTRXMessageCode::STATE:
      return "STATE";
    case QTRXMessageCode::PARAMS:
      return "PARAMS";
    case QTRXMessageCode::PARAMS_PREVIEW:
      return "PARAMS_PREVIEW";
    case QTRXMessageCode::JPEG_HEADER_BLOCK:
      return "JPEG_HEADER_BLOCK";
    case QTRXMessageCode::LINK_BLOCK:
      return "LINK_BLOCK";
    case QTRXMessageCode::END_BLOCK:
      return "END_BLOCK";
  }
  return "";
}

QTRXRequest::QTRXRequest(Opcode opcode) : Frame(shapeOf(opcode).size) {
  const uint8_t header[] = {kEscape, kStartCode, uint8_t(opcode), shapeOf(opcode).announcedLength};
  std::ranges::copy(header, bytes().begin());
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
