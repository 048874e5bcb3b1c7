// Lead-byte tables of the two code pages the tests use.
#pragma once

#include "platform/platform_services.h"

namespace setup {

// Code page 932 (Shift_JIS): lead bytes 0x81-0x9F and 0xE0-0xFC.
class JapaneseCodePage final : public LeadByteTest {
public:
    bool isLeadByte(unsigned char byte) const override {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
};

// A single-byte code page such as 1252: no lead bytes.
class WesternCodePage final : public LeadByteTest {
public:
    bool isLeadByte(unsigned char) const override { return false; }
};

inline const JapaneseCodePage kJapaneseCodePage;
inline const WesternCodePage kWesternCodePage;

}  // namespace setup
