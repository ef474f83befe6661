// Fixed keys, which protect nothing.
#pragma once

#include "support/bytes.h"

namespace test {

// The two parties of the secp160r1 example in SEC GEC 2, and the x that they agree on.
inline const Bytes kPrivateU = fromHex("aa374ffc3ce144e6b073307972cb6d57b2a4e982");
// Each coordinate takes 20 bytes, most significant first, which is the width of the curve's
// 160-bit field.
inline const Bytes kXOfU = fromHex("51b4496fecc406ed0e75a24a3c03206251419dc0");
inline const Bytes kYOfU = fromHex("c28dcb4b73a514b468d793894f381ccc1756aa6c");
inline const Bytes kPrivateV = fromHex("45fb58a92a17ad4b15101c66e74f277e2b460866");
inline const Bytes kXOfV = fromHex("49b41e0e9c0369c2328739d90f63d56707c6e5bc");
inline const Bytes kYOfV = fromHex("26e008b567015ed96d232a03111c3edc0e9c8f83");
// Follows from U's private key with V's point and equally from V's private key with U's point, so
// none of these values can change alone.
inline const Bytes kSharedX = fromHex("ca7c0f8c3ffa87a96e1b74ac8e6af594347bb40a");

// With x = 0, a point of secp160r1.
inline const Bytes kYOfZeroX = fromHex("06ff0d69a36f70625c65ca05ec3067db8868399e");

// The modulus has 1023 bits, like many that are generated.
inline const Bytes kRsaN = fromHex(
    "7ef391425de77fd65d6ae8c96ec9c0f020454e91cd38b815c98308a0338c54473d1a87387871f1c90076c5d8"
    "d72031091efbc9030b6da050845d381da358c3a156ff2ce77f34588e72a1bbd91b0c892f388db7cc6555fc4a"
    "83c18cc785fa2f408cb6a78e89d7f0d7f9295fea325ff728e789aca399fd15384c943b29c2089b99");
// 65537 in three bytes, not padded to the length of the modulus.
inline const Bytes kRsaE = fromHex("010001");
// Belongs to the modulus and exponent above, so the three change together. Its first byte is not
// zero, and the memory tests look for its top eight bytes at the end of a limb array.
inline const Bytes kRsaD = fromHex(
    "3a15f3a6ac149a175912eb840ededd1a818974939d949015d7e7ce708e656cc253a0e9b1dada37c8c21f9612"
    "cb0b7da430baff94170c87c78f689f9e5ff8e3392de2ab62c467e8dc8ac84b1ca9afe3b8d30a7da0d777b0d1"
    "b4ef0f5fa7d6278201c87ed6aba75dadb073cdf40f0614358b84832e0bdffb81f33b885719f12149");

inline const Bytes kDsaP = fromHex(
    "ba7a4b5d2003f227a686875a6ba2a9820bea483ff1e48897db3297da850a738d6b6ac94bdf1629ebfe35872f"
    "21b76f2a8d0874764a5f1b2d1699804be4c7301c5062cef7c961e0e1f57690660b5c7da92e399e37dc8831a5"
    "b1e72c5b2e1bdf0e18aff26b18a256f5c43f6ead3cde58e98ddd9339264cb860d888c171d2d522a5");
// DSA needs this 160-bit prime to divide p − 1. The number tests also use it as a known prime.
inline const Bytes kDsaQ = fromHex("fea7e774a125684269a57221f583ae2923e3b1d3");
inline const Bytes kDsaG = fromHex(
    "397c2986d41dde0b2aeb9b6bc3543c08f4901895349c837dfff96113026f4209c90bac39c183056203115f34"
    "315ef5202e5d91f365c5d43ff657ef31f134322f05c111cc7654dde848cf63cd5d511ed20348ec5c4c3011c9"
    "3bf657060a581cf1f18f552de52262a17c7d123e4449604bb91e3d6ebef9a4160f4540d11788ea7a");
// The public key is g to the power of x modulo p, with the x below.
inline const Bytes kDsaY = fromHex(
    "8c9f87a341532ff2330fc28dc35999bd4020e6b4cf8581bfc93cc8afc039b29c07508e0265434a6381416618"
    "8b8f3c7a9855bde27213a9865560ab0d4f1e376945bf69132c53fe63917199150eb2b16958b5cef7613197a5"
    "00894a3e1990ccad9d6da3713d94aa2467911613e6a7a3d0befde8c7b749fca423a636088355016f");
// Has to be below q: it starts with 27, q with fe.
inline const Bytes kDsaX = fromHex("27da7731a72fcb44cf4f0838698f343146a4b946");

}  // namespace test
