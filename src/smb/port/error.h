// The SMB client's error numbers. They are its own, the same on every system, and not errno.
#pragma once

#include <cstdint>
#include <new>

#include "primitives/thread_annotations.h"

namespace smb {

enum class [[nodiscard]] Error : int32_t{
    PasswordPolicy = -5046,
    PasswordExpired = -5045,
    AccountRestricted = -5042,
    None = 0,
    NotPermitted = 1,
    NoEntry = 2,
    Interrupted = 4,
    Io = 5,
    NoSuchAddress = 6,
    TooMuchData = 7,  // also a reply that says there is more
    BadDescriptor = 9,
    Deadlock = 11,
    OutOfMemory = 12,
    AccessDenied = 13,
    BadAddress = 14,
    Busy = 16,
    Exists = 17,
    CrossDevice = 18,
    NoDevice = 19,
    NotADirectory = 20,
    IsADirectory = 21,
    InvalidArgument = 22,
    TooManyFiles = 24,
    TextBusy = 26,
    TooLarge = 27,
    NoSpace = 28,
    IllegalSeek = 29,
    ReadOnly = 30,
    TooManyLinks = 31,
    BrokenPipe = 32,
    OutOfRange = 34,
    WouldBlock = 35,  // also a sleep that timed out, and a logon that needs another round
    InProgress = 36,
    AlreadyInProgress = 37,
    NotASocket = 38,
    MessageTooLong = 40,
    OptionNotSupported = 42,
    ProtocolNotSupported = 43,
    SocketTypeNotSupported = 44,
    NotSupported = 45,
    FamilyNotSupported = 47,
    AddressInUse = 48,
    AddressNotAvailable = 49,
    NetworkDown = 50,
    NetworkUnreachable = 51,
    NetworkReset = 52,
    ConnectionAborted = 53,
    ConnectionReset = 54,
    NoBuffers = 55,
    AlreadyConnected = 56,
    NotConnected = 57,
    ShutDown = 58,
    TimedOut = 60,
    ConnectionRefused = 61,
    NameTooLong = 63,
    HostDown = 64,
    HostUnreachable = 65,
    NotEmpty = 66,
    TooManyUsers = 68,
    QuotaExceeded = 69,
    BadReply = 72,
    NotImplemented = 78,
    Authentication = 80,
    Cancelled = 89,
    NoData = 96,
    Protocol = 100,
    TimerExpired = 101,
    MoreData = 32767,  // only between the status maps and the request layer
};

constexpr bool failed(Error error) { return error != Error::None; }

// Inside the client, running out of memory throws. Its entry points and threads make a number of
// it. The operation runs under whatever locks the caller holds, and says which it needs.
Error orOutOfMemory(auto operation) KF_NO_THREAD_SAFETY_ANALYSIS {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory;
  }
}

}  // namespace smb
