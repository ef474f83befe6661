"""An independent DNS peer for the responder's tests. Its argument names one of the tasks below."""

import socket
import struct
import sys

import dns.edns
import dns.message
import dns.query
import dns.rrset
import dns.tsig
import dns.update

# Seconds that the responder may take to answer or to send, however loaded the machine is.
LIMIT = 30

RECORDS = [
    "A 192.0.2.1",
    "NS ns.example.",
    "CNAME alias.host.example.",
    "SOA ns.example. root.example. 4000000000 2 3 4 5",
    r"NULL \# 3 010203",
    "PTR Mixed.Case.example.",
    'HINFO "cpu" "system"',
    "MX 10 mail.example.",
    'TXT "" "one" "%s"' % ("x" * 255),
    "RP root.example. text.example.",
    "AFSDB 1 afs.example.",
    'X25 "311061700956"',
    'ISDN "150862028003217" "004"',
    "RT 2 relay.example.",
    "PX 3 a.example. b.a.example.",
    "AAAA 2001:db8::1",
    "LOC 52 22 23.000 N 4 53 32.000 E -2.00m 1m 10000m 10m",
    "SRV 1 2 631 host.example.",
    "KX 4 key.example.",
    "DNAME other.example.",
    "NSEC host.example. A TXT AAAA TYPE200",
    "DHCID AAIBY2/AuCccgoJbsaxcQc9TUapptP69lOjxfNuVAA2kjEA=",
    r"TYPE999 \# 2 c00c",
]

LONG_LIVED_QUERY = dns.edns.GenericOption(1, struct.pack("!HHHQI", 1, 3, 0, 2**63 + 5, 7200))
LEASE = dns.edns.GenericOption(2, struct.pack("!I", 100000))
OWNER = dns.edns.GenericOption(4, bytes([0, 1]) + b"HOST-A" + b"PORT-A")


def every_type():
    message = dns.message.Message(id=1)
    for ttl, record in enumerate(RECORDS):
        kind, data = record.split(" ", 1)
        message.answer.append(dns.rrset.from_text("host.example.", ttl, "IN", kind, data))
    message.use_edns(payload=1440, options=[LONG_LIVED_QUERY, LEASE, OWNER])
    return message


def write():
    print(every_type().to_wire(max_size=9000).hex())


def compare():
    ours, theirs = every_type(), dns.message.from_wire(bytes.fromhex(sys.stdin.read()))
    assert [r.to_text() for r in theirs.answer] == [r.to_text() for r in ours.answer], theirs
    assert list(theirs.options) == list(ours.options), theirs.options


def verify():
    with socket.socket(type=socket.SOCK_DGRAM) as server:
        server.bind(("127.0.0.1", 53))
        server.settimeout(LIMIT)
        print("listening", flush=True)
        key = dns.tsig.Key("key.test.", b"0123456789abcdef", dns.tsig.HMAC_MD5)
        assert dns.message.from_wire(server.recv(9000), keyring=key).had_tsig


def sleep():
    update = dns.update.UpdateMessage("local.")
    update.add("sleeper", 120, "A", "127.0.0.9")
    update.add("Files._smb._tcp", 120, "SRV", "0 0 445 sleeper")
    update.use_edns(options=[LEASE, OWNER])
    reply = dns.query.udp(update, "127.0.0.1", port=5353, timeout=LIMIT)
    assert reply.rcode() == 0, reply
    print("lease", *struct.unpack("!I", reply.options[0].data))


{"write": write, "compare": compare, "verify": verify, "sleep": sleep}[sys.argv[1]]()
