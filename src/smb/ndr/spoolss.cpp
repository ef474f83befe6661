#include "smb/ndr/spoolss.h"

#include "smb/ndr/rows.h"

namespace ndr {

NDR_STRUCTURE(spoolss_handle, 20, 3, NDR_AT(0, data1), NDR_AT(4, data2), NDR_AT(8, data3),
              NDR_AT(12, data4));

NDR_STRUCTURE(spoolssDevmodeContainer, 8, 3, NDR_AT(0, DevContCount),
              NDR_AT(4, DevMode).countedBy(NDR_FIELD(DevContCount)));

NDR_STRUCTURE(spoolss_DeviceMode, 228, 3, NDR_AT(0, devicename), NDR_AT(64, specversion),
              NDR_AT(66, driverversion), NDR_AT(68, size), NDR_AT(70, driverextra_length),
              NDR_AT(72, fields), NDR_AT(76, orientation), NDR_AT(78, papersize),
              NDR_AT(80, paperlength), NDR_AT(82, paperwidth), NDR_AT(84, scale),
              NDR_AT(86, copies), NDR_AT(88, defaultsource), NDR_AT(90, printquality),
              NDR_AT(92, color), NDR_AT(94, duplex), NDR_AT(96, yresolution), NDR_AT(98, ttoption),
              NDR_AT(100, collate), NDR_AT(102, formname), NDR_AT(166, logpixels),
              NDR_AT(168, bitsperpel), NDR_AT(172, pelswidth), NDR_AT(176, pelsheight),
              NDR_AT(180, displayflags), NDR_AT(184, displayfrequency), NDR_AT(188, icmmethod),
              NDR_AT(192, icmintent), NDR_AT(196, mediatype), NDR_AT(200, dithertype),
              NDR_AT(204, reserved1), NDR_AT(208, reserved2), NDR_AT(212, panningwidth),
              NDR_AT(216, panningheight), NDR_AT(220, driverextra_data));

NDR_STRUCTURE(spoolss_Time, 16, 1, NDR_AT(0, year), NDR_AT(2, month), NDR_AT(4, day_of_week),
              NDR_AT(6, day), NDR_AT(8, hour), NDR_AT(10, minute), NDR_AT(12, second),
              NDR_AT(14, millisecond));

NDR_STRUCTURE(spoolss_GetPrinter0, 124, 3, NDR_AT(0, printername), NDR_AT(4, servername),
              NDR_AT(8, cjobs), NDR_AT(12, total_jobs), NDR_AT(16, total_bytes), NDR_AT(20, time0),
              NDR_AT(24, time1), NDR_AT(28, time2), NDR_AT(32, time3), NDR_AT(36, global_counter),
              NDR_AT(40, total_pages), NDR_AT(44, version), NDR_AT(48, ffreebuild),
              NDR_AT(52, cspooling), NDR_AT(56, cmaxspooling), NDR_AT(60, session_counter),
              NDR_AT(64, out_of_paper), NDR_AT(68, not_ready), NDR_AT(72, job_error),
              NDR_AT(76, num_processors), NDR_AT(80, type_processor),
              NDR_AT(84, high_part_total_bytes), NDR_AT(88, change_id), NDR_AT(92, last_error),
              NDR_AT(96, status), NDR_AT(100, enum_network_printers), NDR_AT(104, c_setprinter),
              NDR_AT(108, processor_arch), NDR_AT(110, processor_level), NDR_AT(112, ref),
              NDR_AT(116, reserved2), NDR_AT(120, reserved3));

NDR_STRUCTURE(spoolss_GetPrinter1, 16, 3, NDR_AT(0, flags), NDR_AT(4, name), NDR_AT(8, description),
              NDR_AT(12, comment));

NDR_STRUCTURE(spoolss_GetPrinter2, 84, 3, NDR_AT(0, servername), NDR_AT(4, printername),
              NDR_AT(8, sharename), NDR_AT(12, portname), NDR_AT(16, drivername),
              NDR_AT(20, comment), NDR_AT(24, location), NDR_AT(28, devmode), NDR_AT(32, sepfile),
              NDR_AT(36, printprocessor), NDR_AT(40, datatype), NDR_AT(44, parameters),
              NDR_AT(48, secdesc), NDR_AT(52, attributes), NDR_AT(56, priority),
              NDR_AT(60, defaultpriority), NDR_AT(64, starttime), NDR_AT(68, untiltime),
              NDR_AT(72, status), NDR_AT(76, cjobs), NDR_AT(80, averageppm));

NDR_STRUCTURE(spoolss_GetPrinter3, 4, 3, NDR_AT(0, dummy));

NDR_STRUCTURE(spoolss_GetPrinter4, 12, 3, NDR_AT(0, printername), NDR_AT(4, servername),
              NDR_AT(8, attributes));

NDR_STRUCTURE(spoolss_GetPrinter5, 20, 3, NDR_AT(0, printername), NDR_AT(4, portname),
              NDR_AT(8, attributes), NDR_AT(12, device_not_selected_timeout),
              NDR_AT(16, transmission_retry_timeout));

NDR_STRUCTURE(spoolss_GetPrinter6, 4, 3, NDR_AT(0, status));

NDR_STRUCTURE(spoolss_GetPrinter7, 8, 3, NDR_AT(0, guid), NDR_AT(4, action));

NDR_SAME_AS(spoolss_GetPrinter8, spoolss_GetPrinter1);

NDR_UNION(spoolss_GetPrinter_result_u, "_spoolss_GetPrinter_result_u", 124, Site::None,
          NDR_ARM(0, info0), NDR_ARM(1, info1), NDR_ARM(2, info2), NDR_ARM(3, info3),
          NDR_ARM(4, info4), NDR_ARM(5, info5), NDR_ARM(6, info6), NDR_ARM(7, info7),
          NDR_ARM(8, info8), kNullArm);

NDR_STRUCTURE(spoolss_GetPrinter_result, 128, 3, NDR_AT(0, switch_value),
              NDR_AT(4, ru).selectedBy(NDR_FIELD(switch_value)));

NDR_STRUCTURE(spoolss_RPC_V2_NOTIFY_OPTIONS_TYPE, 20, 3, NDR_AT(0, type), NDR_AT(2, reserved0),
              NDR_AT(4, reserved1), NDR_AT(8, reserved2), NDR_AT(12, count),
              NDR_AT(16, pFields).countedBy(NDR_FIELD(count)));

NDR_STRUCTURE(spoolss_RPC_V2_NOTIFY_OPTIONS, 16, 3, NDR_AT(0, version), NDR_AT(4, reserved),
              NDR_AT(8, count), NDR_AT(12, ptypes).countedBy(NDR_FIELD(count)));

NDR_STRUCTURE(SYSTEMTIME, 16, 1, NDR_AT(0, year), NDR_AT(2, month), NDR_AT(4, dayofweek),
              NDR_AT(6, day), NDR_AT(8, hour), NDR_AT(10, minute), NDR_AT(12, second),
              NDR_AT(14, millisecs));

NDR_STRUCTURE(SECURITY_CONTAINER, 8, 3, NDR_AT(0, count),
              NDR_AT(4, psecurity).countedBy(NDR_FIELD(count)));

NDR_STRUCTURE(SYSTEMTIME_CONTAINER, 8, 3, NDR_AT(0, count), NDR_AT(4, psystemtime));

NDR_STRUCTURE(spoolss_DocInfo, 12, 3, NDR_AT(0, doc_name), NDR_AT(4, printer_name),
              NDR_AT(8, type));

NDR_STRUCTURE(spoolss_DocInfo_Container, 12, 3, NDR_AT(0, level), NDR_AT(4, switch_value),
              NDR_AT(8, DocInfoContainer));

NDR_OPERATION(spoolss_CreatePrinterIC, NDR_IN(handle), NDR_OUT(gdi_handle), NDR_IN(dmodeContainer),
              NDR_OUT(status));

NDR_OPERATION(spoolss_OpenPrinter, NDR_IN(printer_name), NDR_OUT(handle), NDR_IN(data_type),
              NDR_IN(dmodeContainer), NDR_IN(AccessRequired), NDR_OUT(status));

NDR_OPERATION(spoolss_EnumJobs, NDR_IN(handle), NDR_IN(FirstJob), NDR_IN(NoJobs), NDR_IN(level),
              NDR_IN(Buf2), NDR_IN(BufCount), NDR_OUT(pJob).countedBy(NDR_FIELD(BufCount)),
              NDR_OUT(needed), NDR_OUT(needed2), NDR_OUT(status));

NDR_OPERATION(spoolss_DeletePrinter, NDR_IN(dontcare), NDR_OUT(status));

NDR_OPERATION(spoolss_GetPrinter, NDR_IN(handle), NDR_IN(switch_value),
              NDR_IN(BufIn).countedBy(NDR_FIELD(BufCount)), NDR_IN(BufCount),
              NDR_OUT(Buf).countedBy(NDR_FIELD(BufCount)), NDR_OUT(needed), NDR_OUT(status));

NDR_OPERATION(spoolss_GetPrinterData, NDR_IN(handle), NDR_IN(pValueName).asReference(),
              NDR_OUT(pType), NDR_OUT(Buf).asReference().countedBy(NDR_FIELD(Size)), NDR_IN(Size),
              NDR_OUT(Needed), NDR_OUT(status));

NDR_SAME_AS(spoolss_GetPrinterDriver, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_DeletePrinterDriver, spoolss_DeletePrinter);

NDR_OPERATION(spoolss_StartDocPrinter, NDR_IN(handle), NDR_IN(dinfo), NDR_OUT(JobId),
              NDR_OUT(status));

NDR_OPERATION(spoolss_AbortPrinter, NDR_IN(handle), NDR_OUT(status));

NDR_OPERATION(spoolss_EnumPorts, NDR_IN(name), NDR_IN(level), NDR_OUT(needed), NDR_OUT(returned),
              NDR_OUT(status));

NDR_OPERATION(spoolss_DeletePort, NDR_IN(name), NDR_OUT(status));

NDR_SAME_AS(spoolss_AddPortEx, spoolss_DeletePort);

NDR_SAME_AS(spoolss_SetPort, spoolss_DeletePort);

NDR_SAME_AS(spoolss_EnumMonitor, spoolss_EnumPorts);

NDR_SAME_AS(spoolss_AddMonitor, spoolss_DeletePort);

NDR_SAME_AS(spoolss_DeleteMonitor, spoolss_DeletePort);

NDR_SAME_AS(spoolss_ResetPrinter, spoolss_AbortPrinter);

NDR_SAME_AS(spoolss_StartPagePrinter, spoolss_AbortPrinter);

NDR_SAME_AS(spoolss_EndPagePrinter, spoolss_AbortPrinter);

NDR_OPERATION(spoolss_WritePrinter, NDR_IN(handle), NDR_IN(BufCount),
              NDR_IN(pBuf).asReference().countedBy(NDR_FIELD(BufCount)), NDR_OUT(written),
              NDR_OUT(status));

NDR_OPERATION(spoolss_ScheduleJob, NDR_IN(handle), NDR_IN(JobId), NDR_OUT(status));

NDR_OPERATION(spoolss_GetJob, NDR_IN(handle), NDR_IN(JobId), NDR_IN(level),
              NDR_IN_OUT(pJob).countedBy(NDR_FIELD(BufCount)), NDR_IN(BufCount), NDR_OUT(needed),
              NDR_OUT(status));

NDR_OPERATION(spoolss_AddJob, NDR_IN(handle), NDR_IN(level), NDR_IN(Buf2), NDR_IN(BufCount),
              NDR_OUT(pAddJob).countedBy(NDR_FIELD(BufCount)), NDR_OUT(needed), NDR_OUT(status));

NDR_OPERATION(spoolss_ClosePrinter, NDR_IN(handle), NDR_OUT(result_handle), NDR_OUT(status));

NDR_SAME_AS(spoolss_EndDocPrinter, spoolss_AbortPrinter);

NDR_SAME_AS(spoolss_AddForm, spoolss_AbortPrinter);

NDR_SAME_AS(spoolss_DeleteForm, spoolss_AbortPrinter);

NDR_OPERATION(spoolss_EnumForms, NDR_IN(handle), NDR_IN(level), NDR_IN(BufCount),
              NDR_IN_OUT(pEnumForms).countedBy(NDR_FIELD(BufCount)), NDR_OUT(needed),
              NDR_OUT(pcRet), NDR_OUT(status));

NDR_SAME_AS(spoolss_GetPrinterDriver2, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_FCPN, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_ReplyOpenPrinter, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_ReplyClosePrinter, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_RFFPCNEX, spoolss_AbortPrinter);

NDR_SAME_AS(spoolss_RRPCN, spoolss_DeletePrinter);

NDR_OPERATION(spoolss_OpenPrinterEx, NDR_IN(printer_name), NDR_OUT(handle), NDR_IN(data_type),
              NDR_OUT(status));

NDR_SAME_AS(spoolss_EnumPrinterData, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_EnumPrinterDataEx, spoolss_DeletePrinter);

NDR_SAME_AS(spoolss_EnumPrinterKey, spoolss_DeletePrinter);

constexpr Row kOperations[] = {
    choice<spoolss_OpenPrinter>(1, "OpenPrinter"),
    choice<spoolss_GetJob>(3, "GetJob"),
    choice<spoolss_DeletePrinter>(6, "DeletePrinter"),
    choice<spoolss_GetPrinter>(8, "GetPrinter"),
    choice<spoolss_StartDocPrinter>(17, "StartDocPrinter"),
    choice<spoolss_StartPagePrinter>(18, "StartPagePrinter"),
    choice<spoolss_WritePrinter>(19, "WritePrinter"),
    choice<spoolss_EndPagePrinter>(20, "EndPagePrinter"),
    choice<spoolss_AbortPrinter>(21, "AbortPrinter"),
    choice<spoolss_EndDocPrinter>(23, "EndDocPrinter"),
    choice<spoolss_AddJob>(24, "AddJob"),
    choice<spoolss_ScheduleJob>(25, "ScheduleJob"),
    choice<spoolss_GetPrinterData>(26, "GetPrinterData"),
    choice<spoolss_ClosePrinter>(29, "ClosePrinter"),
    choice<spoolss_AddForm>(30, "AddForm"),
    choice<spoolss_DeleteForm>(31, "DeleteForm"),
    choice<spoolss_EnumForms>(34, "EnumForms"),
    choice<spoolss_EnumPorts>(35, "EnumPorts"),
    choice<spoolss_EnumMonitor>(36, "EnumMonitor"),
    choice<spoolss_DeletePort>(39, "DeletePort"),
    choice<spoolss_CreatePrinterIC>(40, "CreatePrinterIC"),
    choice<spoolss_AddMonitor>(46, "AddMonitor"),
    choice<spoolss_DeleteMonitor>(47, "DeleteMonitor"),
    choice<spoolss_ResetPrinter>(52, "ResetPrinter"),
    choice<spoolss_AddPortEx>(61, "AddPortEx"),
    choice<spoolss_OpenPrinterEx>(69, "OpenPrinterEx"),
    choice<spoolss_SetPort>(71, "SetPort"),
};

constinit const ndr_type_desc spoolss_interface =
    interfaceOf("_spoolss_interface", 52, Site::SpoolssOperation, kOperations);

}  // namespace ndr
