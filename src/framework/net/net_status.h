#pragma once

#include <cstdint>

#include "platform/socket.h"

namespace KelvaneFramework::NetSDK {

// The formatter cannot yet read an attribute of an enum.
// clang-format off
enum class [[nodiscard]] SNetStatus : uint32_t {
  Success,
  OtherError,
  Misuse,
  NotSupported,
  AddressError,
  ConnectionError,
  Timeout
};
// clang-format on

constexpr SNetStatus ToNetStatus(platform::NetResult result) {
  switch (result.error) {
    using enum platform::NetError;
    case None:
      return SNetStatus::Success;
    case BadPointer:
    case InvalidArgument:
    case MessageTooLong:
    case AlreadyConnected:
      return SNetStatus::Misuse;
    case OptionNotSupported:
    case ProtocolNotSupported:
    case SocketTypeNotSupported:
    case OperationNotSupported:
    case FamilyNotSupported:
      return SNetStatus::NotSupported;
    case AddressInUse:
    case AddressNotAvailable:
    case NameNotFound:
      return SNetStatus::AddressError;
    case NetworkUnreachable:
    case NetworkReset:
    case ConnectionAborted:
    case ConnectionReset:
    case NotConnected:
    case ShutDown:
    case ConnectionRefused:
    case HostDown:
    case HostUnreachable:
      return SNetStatus::ConnectionError;
    case TimedOut:
      return SNetStatus::Timeout;
    default:
      return SNetStatus::OtherError;
  }
}

}  // namespace KelvaneFramework::NetSDK
