#include "smb/client/status.h"

#include <algorithm>
#include <array>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

using enum DosClass;

// In this table and the next, zeros fill up the rows and match nothing.
constexpr struct {
  DosClass errorClass;
  std::array<uint16_t, 6> codes;
  Error error;
} kDosErrors[] = {
    {Dos, {1, 10, 11, 16, 87, 65535}, Error::InvalidArgument},
    {Dos, {2, 3, 66, 67, 123}, Error::NoEntry},
    {Dos, {4}, Error::TooManyFiles},
    {Dos, {5, 12}, Error::AccessDenied},
    {Dos, {6}, Error::BadDescriptor},
    {Dos, {7}, Error::Io},
    {Dos, {8}, Error::OutOfMemory},
    {Dos, {9}, Error::BadAddress},
    {Dos, {13}, Error::TooMuchData},
    {Dos, {15, 21}, Error::NoSuchAddress},
    {Dos, {17}, Error::CrossDevice},
    {Dos, {18, 158}, Error::None},
    {Dos, {32}, Error::Busy},
    {Dos, {33}, Error::Deadlock},
    {Dos, {80, 183}, Error::Exists},
    {Dos, {124}, Error::NotSupported},
    {Dos, {145}, Error::NotEmpty},
    {Dos, {234}, Error::MoreData},
    {Server, {1, 65535}, Error::InvalidArgument},
    {Server, {2}, Error::Authentication},
    {Server, {3}, Error::Io},
    {Server, {4, 91}, Error::AccessDenied},
    {Server, {5}, Error::NetworkReset},
    {Server, {6}, Error::NoEntry},
    {Server, {2239}, Error::NotPermitted},
    {Hardware, {19}, Error::ReadOnly},
    {Hardware, {20}, Error::NoDevice},
    {Hardware, {21, 22, 23, 31}, Error::Io},
    {Hardware, {24}, Error::BadReply},
    {Hardware, {32}, Error::TextBusy},
    {Hardware, {33}, Error::Deadlock},
    {Hardware, {39}, Error::TooLarge},
};

constexpr struct {
  Error error;
  std::array<uint32_t, 7> statuses;
} kStatuses[] = {
    {Error::PasswordPolicy, {0xC000006C, 0xC000025A, 0xC000025B, 0xC000025C}},
    {Error::PasswordExpired, {0xC0000071, 0xC0000224}},
    {Error::AccountRestricted,
     {0xC0000062, 0xC000006E, 0xC000006F, 0xC0000072, 0xC0000193, 0xC0000234, 0xC0000247}},
    {Error::NotPermitted, {0xC0000121}},
    {Error::NoEntry,
     {0xC000000F, 0xC0000033, 0xC0000034, 0xC000003A, 0xC00000CC, 0xC0000135, 0xC0000257}},
    {Error::Io, {0xC0000013, 0xC0000054, 0xC00000D2, 0xC0000178}},
    {Error::BadDescriptor, {0xC0000008}},
    {Error::OutOfMemory, {0xC0000017}},
    {Error::AccessDenied, {0xC0000005, 0xC0000022, 0xC0000055, 0xC0000056, 0xC0000070, 0xC00000CA}},
    {Error::BadAddress, {0xC0000006, 0xC00000A0}},
    {Error::Busy, {0xC0000043, 0xC00000BF}},
    {Error::Exists, {0xC0000035}},
    {Error::NoDevice, {0xC000000E, 0xC00000C0}},
    {Error::NotADirectory, {0xC0000039, 0xC0000103}},
    {Error::IsADirectory, {0xC00000BA}},
    {Error::InvalidArgument, {0xC0000001, 0xC000000D, 0xC0000019}},
    {Error::TooManyFiles, {0xC000011F}},
    {Error::NoSpace, {0xC000007F}},
    {Error::IllegalSeek, {0xC0000015}},
    {Error::ReadOnly, {0xC00000A2}},
    {Error::TooManyLinks, {0xC0000265}},
    {Error::BrokenPipe, {0xC00000AD, 0xC00000AE, 0xC00000B0, 0xC000014B}},
    {Error::OutOfRange, {0xC000008F, 0xC0000091, 0xC0000093, 0xC0000095}},
    {Error::WouldBlock, {0xC0000016, 0xC000007E, 0xC000022D}},
    {Error::MessageTooLong, {0xC000002F}},
    {Error::OptionNotSupported, {0xC000023E}},
    {Error::NotSupported, {0xC0000148}},
    {Error::AddressInUse, {0xC0000018, 0xC000001A, 0xC000020A, 0xC0000254, 0xC0000255}},
    {Error::NetworkUnreachable, {0xC000023C}},
    {Error::NetworkReset, {0xC000020D}},
    {Error::ConnectionAborted, {0xC000020C, 0xC0000241}},
    {Error::AlreadyConnected, {0xC00000B2}},
    {Error::ShutDown, {0xC000013C}},
    {Error::TimedOut, {0xC00000B5}},
    {Error::ConnectionRefused, {0xC0000041, 0xC00000BC, 0xC0000236}},
    {Error::NameTooLong, {0xC0000106}},
    {Error::HostUnreachable, {0xC000023D, 0xC000023F}},
    {Error::NotEmpty, {0xC0000101}},
    {Error::TooManyUsers, {0xC00000D0}},
    {Error::QuotaExceeded, {0xC0000007, 0xC0000044, 0xC0000256, 0xC0000259}},
    {Error::NotImplemented, {0xC0000002, 0xC00000AC, 0xC00000BB}},
    {Error::Authentication, {0xC000006A, 0xC000006B, 0xC000006D, 0xC000015B}},
    {Error::Cancelled, {0xC0000120}},
    {Error::NoData, {0xC0000011}},
    {Error::Protocol, {0xC0000186}},
    {Error::TimerExpired, {0xC000000C}},
    {Error::MoreData, {0xC0000023}},
};

// The DOS forms that the CIFS error tables give to statuses. Only those that the table above lacks
// are ever looked up here.
constexpr struct {
  uint32_t status;
  DosError error;
} kDosForms[] = {
    {0xC0000003, {Dos, 230}},      // invalid information class
    {0xC000000F, {Dos, 2}},        // no such file
    {0xC0000010, {Dos, 1}},        // invalid device request
    {0xC0000012, {Hardware, 34}},  // wrong volume
    {0xC000001E, {Dos, 5}},        // invalid lock sequence
    {0xC000001F, {Dos, 5}},        // invalid view size
    {0xC0000021, {Dos, 5}},        // already committed
    {0xC0000022, {Dos, 5}},        // access denied
    {0xC0000024, {Dos, 6}},        // object type mismatch
    {0xC0000032, {Hardware, 26}},  // disk corrupt
    {0xC0000034, {Dos, 2}},        // name not found
    {0xC0000035, {Dos, 183}},      // name collision
    {0xC0000037, {Dos, 6}},        // port disconnected
    {0xC000003A, {Dos, 3}},        // path not found
    {0xC000003B, {Dos, 3}},        // bad path syntax
    {0xC000003E, {Hardware, 23}},  // data error
    {0xC000003F, {Hardware, 23}},  // CRC error
    {0xC0000040, {Dos, 8}},        // section too big
    {0xC0000042, {Dos, 6}},        // invalid port handle
    {0xC0000043, {Dos, 32}},       // sharing violation
    {0xC000004B, {Dos, 5}},        // thread is terminating
    {0xC000004F, {Dos, 282}},      // extended attributes not supported
    {0xC0000050, {Dos, 277}},      // extended attribute too large
    {0xC0000061, {Dos, 5}},        // privilege not held
    {0xC000006D, {Dos, 5}},        // logon failure
    {0xC0000097, {Dos, 8}},        // too many paging files
    {0xC000009A, {Dos, 8}},        // insufficient resources
    {0xC000009B, {Dos, 3}},        // DFS exit path found
    {0xC00000AB, {Dos, 231}},      // pipe instance not available
    {0xC00000AF, {Dos, 1}},        // illegal function
    {0xC00000B1, {Dos, 232}},      // pipe closing
    {0xC00000B4, {Dos, 230}},      // invalid read mode
    {0xC00000C4, {Server, 65}},    // unexpected network error
    {0xC00000C6, {Server, 49}},    // print queue full
    {0xC00000C7, {Server, 50}},    // no spool space
    {0xC00000C8, {Server, 52}},    // print cancelled
    {0xC00000C9, {Server, 5}},     // network name deleted
    {0xC00000CB, {Server, 7}},     // bad device type
    {0xC00000CE, {Server, 90}},    // too many sessions
    {0xC00000CF, {Server, 81}},    // sharing paused
    {0xC00000D4, {Dos, 17}},       // not the same device
    {0xC00000D5, {Dos, 5}},        // file renamed
    {0xC00000D9, {Dos, 232}},      // pipe empty
    {0xC00000FB, {Dos, 3}},        // redirector not started
    {0xC000010A, {Dos, 5}},        // process is terminating
    {0xC0000123, {Dos, 5}},        // file deleted
    {0xC0000128, {Dos, 6}},        // file closed
    {0xC0000184, {Hardware, 22}},  // invalid device state
    {0xC0000205, {Dos, 8}},        // insufficient server resources
    {0xC0000235, {Dos, 6}},        // handle not closable
};

constexpr uint32_t kFailureBit = 0x80000000;

// Severity does not take part in the comparison.
constexpr bool sameStatus(uint32_t listed, uint32_t status) {
  constexpr uint32_t kKeyMask = 0x1FFFFFFF;
  return listed != 0 && (listed & kKeyMask) == (status & kKeyMask);
}

// A server sends a few errors, such as a bad tree or user id, in DOS form even where it was asked
// for 32-bit statuses.
constexpr bool isInDosForm(uint32_t status) {
  const auto errorClass = uint16_t(status);
  return errorClass >= uint16_t(Dos) && errorClass <= uint16_t(Hardware) &&
         dosErrorIn(status).code != 0;
}

}  // namespace

Error smb_maperror(DosError error) {
  if (error == DosError{}) return Error::None;
  for (const auto& row : kDosErrors) {
    if (row.errorClass == error.errorClass && error.code != 0 &&
        std::ranges::count(row.codes, error.code) != 0) {
      return row.error;
    }
  }
  debugPrint("!ERROR! %s: Unmapped DOS error %d:%d", __func__, error.errorClass, error.code);
  return error.errorClass == Hardware ? Error::Io : Error::BadReply;
}

Error smb_maperr32(uint32_t status) {
  if (!(status & kFailureBit)) {
    return isInDosForm(status) ? smb_maperror(dosErrorIn(status)) : Error::None;
  }

  const auto matches = [&](uint32_t listed) { return sameStatus(listed, status); };
  for (const auto& row : kStatuses) {
    if (std::ranges::any_of(row.statuses, matches)) return row.error;
  }
  debugPrint("!ERROR! %s: no direct map for 32 bit server error (0x%x)", __func__, status);
  for (const auto& row : kDosForms) {
    if (matches(row.status)) return smb_maperror(row.error);
  }
  return Error::Io;
}

}  // namespace smb
