// The texts by which the host tells one failure from another. It matches on them as they stand,
// misspellings included.
#pragma once

namespace plugin::error_key {

inline constexpr char kBadArgument[] = "##err_bad_argumrnt##";
inline constexpr char kImageTooSmall[] = "##err_image_too_small##";
inline constexpr char kNoMemory[] = "##err_no_memory##";
inline constexpr char kOpenFile[] = "##err_open_file##";
inline constexpr char kReadFile[] = "##err_read_file##";
inline constexpr char kWriteFile[] = "##err_write_file##";
inline constexpr char kUnsupportedJpegFile[] = "##err_unsupported_jpeg_file##";
inline constexpr char kUnknown[] = "##err_unknown##";

inline constexpr char kKfNoMemory[] = "##err_kf_no_memory##";
inline constexpr char kKfRegistryError[] = "##err_kf_registry_error##";
inline constexpr char kKfMisuse[] = "##err_kf_misuse##";
inline constexpr char kKfNotSupported[] = "##err_kf_not_supported##";
inline constexpr char kKfAccessError[] = "##err_kf_access_error##";
inline constexpr char kKfTimeout[] = "##err_kf_timeout##";
inline constexpr char kKfIoError[] = "##err_kf_io_error##";
inline constexpr char kKfUnknownError[] = "##err_kf_unknown_error##";
inline constexpr char kKfNoDocument[] = "##err_kf_no_document##";
inline constexpr char kKfDocumentJam[] = "##err_kf_document_jam##";
inline constexpr char kKfCoverOpen[] = "##err_kf_cover_open##";
inline constexpr char kKfLocked[] = "##err_kf_locked##";
inline constexpr char kKfBusy[] = "##err_kf_busy##";
inline constexpr char kKfInvalidArea[] = "##err_kf_invalid_area##";
inline constexpr char kKfAuthenticationError[] = "##err_kf_authentication_error##";
inline constexpr char kKfNoPermission[] = "##err_kf_no_permission##";
inline constexpr char kKfExceededAccountQuota[] = "##err_kf_exceeded_account_quota##";
inline constexpr char kKfSecurityError[] = "##err_kf_security_error##";
inline constexpr char kKfBanknoteError[] = "##err_kf_banknote_error##";
inline constexpr char kKfNotSupportedByDevice[] = "##err_kf_not_supported_by_device##";

}  // namespace plugin::error_key
