// The print spooler: printer handles, documents, jobs, forms, ports and monitors.
//
// An array's count is taken from the local block, also where it travels after the array or only in
// the request. So a response is unmarshalled into the block of its request, and the count must be
// known before a request is unmarshalled. Many calls carry fewer parameters than the published
// interface has, and some have no operation number.
#pragma once

#include <cstdint>

#include "smb/ndr/type_desc.h"

namespace ndr {

// Its selector is the operation number, and its local value the parameter block of that operation.
extern const ndr_type_desc spoolss_interface;

struct spoolss_handle {
  uint32_t data1;
  uint32_t data2;
  uint16_t data3[2];
  uint8_t data4[8];
  static const ndr_type_desc desc;
};

// A peer reads a 32-bit count here; the three bytes after ours go out as zero.
struct spoolssDevmodeContainer {
  uint8_t DevContCount;
  uint8_t* DevMode;  // Counted by DevContCount.
  static const ndr_type_desc desc;
};

struct spoolss_DeviceMode {
  uint8_t devicename[64];
  uint16_t specversion;
  uint16_t driverversion;
  uint16_t size;
  uint16_t driverextra_length;
  uint32_t fields;
  uint16_t orientation;
  uint16_t papersize;
  uint16_t paperlength;
  uint16_t paperwidth;
  uint16_t scale;
  uint16_t copies;
  uint16_t defaultsource;
  uint16_t printquality;
  uint16_t color;
  uint16_t duplex;
  uint16_t yresolution;
  uint16_t ttoption;
  uint16_t collate;
  uint8_t formname[64];
  uint16_t logpixels;
  uint32_t bitsperpel;
  uint32_t pelswidth;
  uint32_t pelsheight;
  uint32_t displayflags;
  uint32_t displayfrequency;
  uint32_t icmmethod;
  uint32_t icmintent;
  uint32_t mediatype;
  uint32_t dithertype;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t panningwidth;
  uint32_t panningheight;
  spoolssDevmodeContainer driverextra_data;
  static const ndr_type_desc desc;
};

struct spoolss_Time {
  uint16_t year;
  uint16_t month;
  uint16_t day_of_week;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t millisecond;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter0 {
  uint32_t printername;
  uint32_t servername;
  uint32_t cjobs;
  uint32_t total_jobs;
  uint32_t total_bytes;
  uint32_t time0;
  uint32_t time1;
  uint32_t time2;
  uint32_t time3;
  uint32_t global_counter;
  uint32_t total_pages;
  uint32_t version;
  uint32_t ffreebuild;
  uint32_t cspooling;
  uint32_t cmaxspooling;
  uint32_t session_counter;
  uint32_t out_of_paper;
  uint32_t not_ready;
  uint32_t job_error;
  uint32_t num_processors;
  uint32_t type_processor;
  uint32_t high_part_total_bytes;
  uint32_t change_id;
  uint32_t last_error;
  uint32_t status;
  uint32_t enum_network_printers;
  uint32_t c_setprinter;
  uint16_t processor_arch;
  uint16_t processor_level;
  uint32_t ref;
  uint32_t reserved2;
  uint32_t reserved3;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter1 {
  uint32_t flags;
  uint32_t name;
  uint32_t description;
  uint32_t comment;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter2 {
  uint32_t servername;
  uint32_t printername;
  uint32_t sharename;
  uint32_t portname;
  uint32_t drivername;
  uint32_t comment;
  uint32_t location;
  uint32_t devmode;
  uint32_t sepfile;
  uint32_t printprocessor;
  uint32_t datatype;
  uint32_t parameters;
  uint32_t secdesc;
  uint32_t attributes;
  uint32_t priority;
  uint32_t defaultpriority;
  uint32_t starttime;
  uint32_t untiltime;
  uint32_t status;
  uint32_t cjobs;
  uint32_t averageppm;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter3 {
  uint32_t dummy;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter4 {
  uint32_t printername;
  uint32_t servername;
  uint32_t attributes;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter5 {
  uint32_t printername;
  uint32_t portname;
  uint32_t attributes;
  uint32_t device_not_selected_timeout;
  uint32_t transmission_retry_timeout;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter6 {
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter7 {
  uint32_t guid;
  uint32_t action;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter8 : spoolss_GetPrinter1 {
  static const ndr_type_desc desc;
};

// Every arm takes the wire size of the largest.
union spoolss_GetPrinter_result_u {
  spoolss_GetPrinter0 info0;
  spoolss_GetPrinter1 info1;
  spoolss_GetPrinter2 info2;
  spoolss_GetPrinter3 info3;
  spoolss_GetPrinter4 info4;
  spoolss_GetPrinter5 info5;
  spoolss_GetPrinter6 info6;
  spoolss_GetPrinter7 info7;
  spoolss_GetPrinter8 info8;
  char* null_arm;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter_result {
  uint32_t switch_value;
  spoolss_GetPrinter_result_u ru;  // Selected by switch_value.
  static const ndr_type_desc desc;
};

struct spoolss_RPC_V2_NOTIFY_OPTIONS_TYPE {
  uint16_t type;
  uint16_t reserved0;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t count;
  uint16_t* pFields;  // Counted by count.
  static const ndr_type_desc desc;
};

struct spoolss_RPC_V2_NOTIFY_OPTIONS {
  uint32_t version;
  uint32_t reserved;
  uint32_t count;
  spoolss_RPC_V2_NOTIFY_OPTIONS_TYPE* ptypes;  // Counted by count.
  static const ndr_type_desc desc;
};

struct SYSTEMTIME {
  uint16_t year;
  uint16_t month;
  uint16_t dayofweek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t millisecs;
  static const ndr_type_desc desc;
};

struct SECURITY_CONTAINER {
  uint32_t count;
  uint8_t* psecurity;  // Counted by count.
  static const ndr_type_desc desc;
};

struct SYSTEMTIME_CONTAINER {
  uint32_t count;
  SYSTEMTIME* psystemtime;
  static const ndr_type_desc desc;
};

struct spoolss_DocInfo {
  const char* doc_name;
  const char* printer_name;
  const char* type;
  static const ndr_type_desc desc;
};

struct spoolss_DocInfo_Container {
  uint32_t level;
  uint32_t switch_value;
  spoolss_DocInfo* DocInfoContainer;
  static const ndr_type_desc desc;
};

struct spoolss_CreatePrinterIC {
  spoolss_handle handle;
  spoolss_handle gdi_handle;
  spoolssDevmodeContainer dmodeContainer;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_OpenPrinter {
  const char* printer_name;
  spoolss_handle handle;
  const char* data_type;
  spoolssDevmodeContainer dmodeContainer;
  uint32_t AccessRequired;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_EnumJobs {
  spoolss_handle handle;
  uint32_t FirstJob;
  uint32_t NoJobs;
  uint32_t level;
  uint32_t Buf2;
  uint32_t BufCount;
  uint8_t* pJob;  // Counted by BufCount.
  uint32_t needed;
  uint32_t needed2;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_DeletePrinter {
  uint32_t dontcare;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinter {
  spoolss_handle handle;
  uint32_t switch_value;
  uint8_t* BufIn;  // Counted by BufCount.
  uint32_t BufCount;
  uint8_t* Buf;  // Counted by BufCount.
  uint32_t needed;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinterData {
  spoolss_handle handle;
  const char* pValueName;  // Never null.
  uint32_t pType;
  uint8_t* Buf;  // Counted by Size; null only if that is 0.
  uint32_t Size;
  uint32_t Needed;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinterDriver : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_DeletePrinterDriver : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_StartDocPrinter {
  spoolss_handle handle;
  spoolss_DocInfo_Container dinfo;
  uint32_t JobId;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_AbortPrinter {
  spoolss_handle handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_EnumPorts {
  const char* name;
  uint32_t level;
  uint32_t needed;
  uint32_t returned;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_DeletePort {
  const char* name;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_AddPortEx : spoolss_DeletePort {
  static const ndr_type_desc desc;
};

struct spoolss_SetPort : spoolss_DeletePort {
  static const ndr_type_desc desc;
};

struct spoolss_EnumMonitor : spoolss_EnumPorts {
  static const ndr_type_desc desc;
};

struct spoolss_AddMonitor : spoolss_DeletePort {
  static const ndr_type_desc desc;
};

struct spoolss_DeleteMonitor : spoolss_DeletePort {
  static const ndr_type_desc desc;
};

struct spoolss_ResetPrinter : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

struct spoolss_StartPagePrinter : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

struct spoolss_EndPagePrinter : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

// The count goes first, although the published interface has it last.
struct spoolss_WritePrinter {
  spoolss_handle handle;
  uint32_t BufCount;
  uint8_t* pBuf;  // Counted by BufCount; null only if that is 0.
  uint32_t written;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_ScheduleJob {
  spoolss_handle handle;
  uint32_t JobId;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetJob {
  spoolss_handle handle;
  uint32_t JobId;
  uint32_t level;
  uint8_t* pJob;  // Counted by BufCount.
  uint32_t BufCount;
  uint32_t needed;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_AddJob {
  spoolss_handle handle;
  uint32_t level;
  uint32_t Buf2;
  uint32_t BufCount;
  uint8_t* pAddJob;  // Counted by BufCount.
  uint32_t needed;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_ClosePrinter {
  spoolss_handle handle;
  spoolss_handle result_handle;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_EndDocPrinter : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

struct spoolss_AddForm : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

struct spoolss_DeleteForm : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

// The count goes first, although the published interface has it last.
struct spoolss_EnumForms {
  spoolss_handle handle;
  uint32_t level;
  uint32_t BufCount;
  uint8_t* pEnumForms;  // Counted by BufCount.
  uint32_t needed;
  uint32_t pcRet;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_GetPrinterDriver2 : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_FCPN : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_ReplyOpenPrinter : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_ReplyClosePrinter : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_RFFPCNEX : spoolss_AbortPrinter {
  static const ndr_type_desc desc;
};

struct spoolss_RRPCN : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_OpenPrinterEx {
  const char* printer_name;
  spoolss_handle handle;
  const char* data_type;
  uint32_t status;
  static const ndr_type_desc desc;
};

struct spoolss_EnumPrinterData : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_EnumPrinterDataEx : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

struct spoolss_EnumPrinterKey : spoolss_DeletePrinter {
  static const ndr_type_desc desc;
};

}  // namespace ndr
