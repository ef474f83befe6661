"""The other end of RPC calls, played by Impacket.

    impacket_peer.py read MESSAGE HEX     prints the values of the message, one a line
    impacket_peer.py write MESSAGE LEVEL  prints a message in hexadecimal, then its values
    impacket_peer.py calls                for each line "MODULE OPNUM request|response HEX" of
                                          its input, the call's name, the bytes it has read of
                                          all, then a line for each field, its name and values
                                          separated by tabs, and a line "."
"""

import itertools
import struct
import sys

from impacket import uuid
from impacket.dcerpc.v5 import ndr, rpcrt, rprn, srvs, wkst

NDR_SYNTAX = ("8a885d04-1ceb-11c9-9fe8-08002b104860", "2.0")
COMMON = ["ver_major", "ver_minor", "type", "flags", "representation", "frag_len", "auth_len",
          "call_id"]
numbers = itertools.count(0x01020304, 0x01010101 // 8)


def filled(record):
    """Gives each field of an information record a value of its own."""
    for name, kind in record.structure:
        if name == "shi502_security_descriptor":
            record[name] = ndr.NULL
        elif kind.__name__ == "LPWSTR":
            record[name] = f"{name} \u00e9\u20ac\0"
        else:
            record[name] = next(numbers)
    return record


def values(item):
    """The numbers and texts of a message that was read, in wire order."""
    if isinstance(item, ndr.NDRUNION):
        yield item["tag"]
    if isinstance(item, ndr.NDR):
        for name, *_ in item.structure:
            yield from values(item[name])
    elif isinstance(item, list):
        for element in item:
            yield from values(element)
    elif isinstance(item, bytes):
        yield from item or ["null"]
    elif isinstance(item, int):
        # Some fields are signed here and unsigned in the interface; the bits are the same.
        yield item % 2**32 if item < 0 else item
    else:
        yield item.rstrip("\0") if isinstance(item, str) else item


def field_values(call, name):
    """A context handle as its published parts: attributes, then the GUID's four."""
    if isinstance(call.fields[name], rprn.PRINTER_HANDLE):
        return struct.unpack("<IIHH8B", call[name])
    return values(call[name])


def share_list(level):
    reply = srvs.NetrShareEnumResponse()
    reply["InfoStruct"]["Level"] = level
    reply["InfoStruct"]["ShareInfo"]["tag"] = level
    container = reply["InfoStruct"]["ShareInfo"][f"Level{level}"]
    container["EntriesRead"] = 3
    for _ in range(3):
        container["Buffer"].append(filled(getattr(srvs, f"SHARE_INFO_{level}")()))
    reply["TotalEntries"] = 5
    reply["ResumeHandle"] = 3
    return reply


def information(reply, union, arm, level):
    reply[union]["tag"] = level
    filled(reply[union][f"{arm}{level}"])
    return reply


def with_handle(reply, name):
    reply[name] = bytes(range(1, 21))
    return reply


REPLIES = {
    "NetrShareEnum": share_list,
    "NetrShareGetInfo": lambda level: information(
        srvs.NetrShareGetInfoResponse(), "InfoStruct", "ShareInfo", level),
    "NetrServerGetInfo": lambda level: information(
        srvs.NetrServerGetInfoResponse(), "InfoStruct", "ServerInfo", level),
    "NetrWkstaGetInfo": lambda level: information(
        wkst.NetrWkstaGetInfoResponse(), "WkstaInfo", "WkstaInfo", level),
    "RpcOpenPrinter": lambda _: with_handle(rprn.RpcOpenPrinterResponse(), "pHandle"),
    "RpcClosePrinter": lambda _: with_handle(rprn.RpcClosePrinterResponse(), "phPrinter"),
}


def write_response():
    header = rpcrt.MSRPCRespHeader()
    header["type"] = rpcrt.MSRPC_RESPONSE
    header["call_id"], header["alloc_hint"], header["ctx_id"], header["cancel_count"] = 7, 8, 9, 1
    return header


def write_fault():
    header = write_response()
    header["type"] = rpcrt.MSRPC_FAULT
    header["pduData"] = (0x1C010002).to_bytes(8, "little")
    return header


def write_bind_ack():
    result = rpcrt.CtxItemResult()
    result["Result"], result["Reason"] = 2, 1
    result["TransferSyntax"] = uuid.uuidtup_to_bin(NDR_SYNTAX)
    header = rpcrt.MSRPCBindAck()
    header["type"] = rpcrt.MSRPC_BINDACK
    header["max_tfrag"], header["max_rfrag"], header["assoc_group"] = 4280, 5840, 77
    header["SecondaryAddr"], header["SecondaryAddrLen"], header["Pad"] = "135", 4, b"\xff\xff"
    header["ctx_num"], header["ctx_items"] = 1, result.getData()
    header["frag_len"] = 60
    return header


def read_request(data):
    header = rpcrt.MSRPCRequestHeader(data)
    yield from (header[name] for name in COMMON + ["alloc_hint", "ctx_id", "op_num"])
    if header["uuid"]:
        yield uuid.bin_to_string(header["uuid"]).lower()


def read_bind(data):
    header = rpcrt.MSRPCHeader(data)
    bind = rpcrt.MSRPCBind(header["pduData"])
    context = rpcrt.CtxItem(bind["ctx_items"])
    yield from (header[name] for name in COMMON)
    yield from (bind[name] for name in ["max_tfrag", "max_rfrag", "assoc_group", "ctx_num"])
    yield from (context[name] for name in ["ContextID", "TransItems"])
    for name in ["AbstractSyntax", "TransferSyntax"]:
        yield " ".join(uuid.bin_to_uuidtup(context[name])).lower()


HEADER_WRITERS = {"response": write_response, "fault": write_fault, "bind_ack": write_bind_ack}
HEADER_READERS = {"request": read_request, "bind": read_bind}


def read(message, digits):
    data = bytes.fromhex(digits)
    if message in HEADER_READERS:
        return HEADER_READERS[message](data)
    module = next(module for module in (srvs, wkst, rprn) if hasattr(module, message))
    request = getattr(module, message)(data)
    return [request.opnum, *values(request)]


def write(message, level):
    if message in HEADER_WRITERS:
        return [HEADER_WRITERS[message]().getData().hex()]
    reply = REPLIES[message](int(level))
    reply["ErrorCode"] = 234
    data = reply.getData()
    return [data.hex(), *values(type(reply)(data))]


def calls():
    modules = {"srvs": srvs, "wkst": wkst, "rprn": rprn}
    for line in sys.stdin:
        module, opnum, way, digits = line.split()
        request, response = modules[module].OPNUMS[int(opnum)]
        call = response() if way == "response" else request()
        data = bytes.fromhex(digits)
        try:
            print(request.__name__, call.fromString(data), "of", len(data))
            for name, *_ in call.structure:
                print(name, *field_values(call, name), sep="\t")
        except Exception as error:  # pylint: disable=broad-except
            print(request.__name__, "cannot read it:", repr(error))
        print(".")
    return []


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    sys.stdin.reconfigure(encoding="utf-8")
    print(*{"read": read, "write": write, "calls": calls}[sys.argv[1]](*sys.argv[2:]), sep="\n")
